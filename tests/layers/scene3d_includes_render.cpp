// Must not build: the scene components know nothing of how a frame is drawn.
#include "platform/render/frame_data.h"
#include "platform/scene3d/components.h"
