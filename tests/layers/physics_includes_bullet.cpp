// Must not build: the physics façade knows no physics engine.
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"
