/*
 * Builds a PhysicsSystem around a newly made Bullet world and gives the caller ownership.
 */
#include "platform/physics_bullet/bullet_physics.h"

#include "platform/physics/physics_system.h"

namespace sg {

std::unique_ptr<PhysicsSystem> makePhysicsSystem(Services& services) {
  return std::make_unique<PhysicsSystem>(services, makeBulletPhysicsWorld());
}

}  // namespace sg
