// Must not build: core sits below runtime.
#include "platform/core/component.h"
#include "platform/runtime/runtime.h"
