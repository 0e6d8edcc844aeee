// Builds: a stunt file sees its own subsystem, the subsystems it declares (audio, progress) and the
// engine's service layers and façades.
#include "audio/sound_controller.h"
#include "platform/physics/physics_components.h"
#include "platform/scene3d/components.h"
#include "progress/total_coins.h"
#include "stunt/car.h"

int sgProbeStuntAlone() { return sizeof(Car) > 0 ? 0 : 1; }
