// Must not build: stunt does not declare the menus.
#include "frontend/panels.h"
#include "stunt/car.h"
