// Must not build: progress sits below the stunt levels.
#include "progress/total_coins.h"
#include "stunt/car.h"
