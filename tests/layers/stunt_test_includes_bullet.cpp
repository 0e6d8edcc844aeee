// Must not build: a stunt test drives a scripted physics world, never the physics engine.
#include "platform/physics_bullet/bullet_physics.h"
#include "stunt/assist_test_support.h"
