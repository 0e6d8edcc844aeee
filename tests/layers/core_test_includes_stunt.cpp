// Must not build: the engine's tests see no game subsystem.
#include "platform/core/game_object.h"
#include "stunt/car.h"
