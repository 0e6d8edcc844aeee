#pragma once
// The desktop physics backend: what the runtime's host and the tests choose the Bullet world by.
// Components never see it; they talk to the PhysicsWorld facade.
#include <memory>

#include "platform/physics/physics_world.h"

namespace sg {

class PhysicsSystem;
class Services;

// The real backend (Bullet), single threaded and repeatable: the same calls give bit-identical
// results. A step takes up at most 2,048 pairs of moving bodies whose bounds overlap; further
// pairs of moving bodies pass through each other until earlier pairs part, so bodies heaped into
// one spot cost bounded time and memory. Moving bodies always collide with static and kinematic
// ones.
std::unique_ptr<PhysicsWorld> makeBulletPhysicsWorld();

// Bullet-backed physics for a runtime.
std::unique_ptr<PhysicsSystem> makePhysicsSystem(Services& services);

}  // namespace sg
