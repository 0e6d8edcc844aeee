// Must not build: the window is the host's, not the game's.
#include "platform/window/game_window.h"
#include "stunt/car.h"
