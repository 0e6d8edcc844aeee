// Must not build: the physics engine stays behind the PhysicsWorld façade.
#include "platform/physics_bullet/bullet_physics.h"
#include "stunt/car.h"
