// Must not build: core sits below assets.
#include "platform/assets/assets.h"
#include "platform/core/component.h"
