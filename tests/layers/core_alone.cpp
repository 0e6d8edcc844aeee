// Builds: core's own headers are all a core file needs.
#include "platform/core/component.h"
#include "platform/core/scene_manager.h"
#include "platform/core/services.h"
#include "platform/core/type_registry.h"

int sgProbeCoreAlone() { return sizeof(sg::Component) > 0 ? 0 : 1; }
