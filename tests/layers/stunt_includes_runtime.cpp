// Must not build: the game sits on the engine's interfaces, below the runtime.
#include "platform/runtime/runtime.h"
#include "stunt/car.h"
