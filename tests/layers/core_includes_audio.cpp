// Must not build: core sits below audio.
#include "platform/audio/audio.h"
#include "platform/core/component.h"
