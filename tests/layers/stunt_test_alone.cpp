// Builds: a stunt test sees its subsystem, its own folder's helpers, the headless runtime it runs
// on and the scripted physics world it declares.
#include "platform/physics_scripted/scripted_world.h"
#include "platform/runtime/runtime.h"
#include "stunt/assist_test_support.h"
#include "stunt/car.h"

int sgProbeStuntTestAlone() { return sizeof(Car) > 0 ? 0 : 1; }
