// Must not build: the game never reads scene files itself.
#include "platform/assets/assets.h"
#include "stunt/car.h"
