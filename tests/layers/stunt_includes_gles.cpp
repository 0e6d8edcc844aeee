// Must not build: the GL renderer stays behind the scene components.
#include "platform/render_gles/scene_renderer.h"
#include "stunt/car.h"
