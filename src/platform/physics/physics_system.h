#pragma once
// Binds the physics components of the loaded scenes to a physics world and runs the physics
// side of each fixed step: teleports in, one world step, poses out, contact and trigger
// callbacks to the components of both sides.
//
// Bodies are built lazily, in sync(): a Rigidbody's body is the compound of the colliders on its
// object and children (down to a nested Rigidbody) plus its wheels; a collider with no Rigidbody
// above is a static body of its own. Adding or removing a collider or wheel rebuilds the body
// and keeps its velocities, kinematic flag, centre of mass and wheel inputs. A switched-off
// collider stays in its compound with its shape disabled; a switched-off static collider loses
// its body. Shape userData is the collider's object id (Collider::userData()).
//
// Sync is push-based. The objects a body is made of are watched: game code moving one of them
// (or an ancestor) puts it on its scene's list, and the next step or ray cast brings only those
// bodies up to date: dynamic bodies keep their velocities, kinematic bodies follow, static
// colliders move, a moved child collider or wheel rebuilds its body. A designer value set on a
// part (its setter, or the registry for scene tools and scripts) queues that part, and the next
// sync checks its body: rebuilt when a shape, a wheel or the body's mass or damping changed.
// After the step, dynamic bodies write their poses back into their transforms, which does not
// count as a move by game code. Wheel inputs reach the world when they are set.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/physics_stepper.h"
#include "platform/core/services.h"
#include "platform/physics/physics_components.h"

namespace sg {

class PhysicsSystem : public PhysicsStepper {
 public:
  // Takes over the physics components already enabled in the runtime's loaded scenes, and
  // leaves itself in the runtime's PhysicsSystem slot for components to find when enabled.
  PhysicsSystem(Services& services, std::unique_ptr<PhysicsWorld> world);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  PhysicsWorld& world() { return *world_; }
  const PhysicsWorld& world() const { return *world_; }
  void fixedStep(float dt) override;
  // The active scene is about to go: its bodies leave the world now, so nothing of it can
  // collide or be reported while its components run their disable and destroy hooks.
  void sceneUnloading() override;

  // Component registration (from their enable / disable / destroy hooks).
  void add(Rigidbody& rb);
  void remove(Rigidbody& rb);
  void add(Collider& c);
  void remove(Collider& c);
  void add(WheelCollider& w);
  void remove(WheelCollider& w);
  // A registered component is being freed without its disable and destroy hooks (it went with
  // its scene while a hook of the scene's teardown switched it on, say): its body or the body it
  // is part of is brought in line at the next sync.
  void freed(Component& c);
  // Brings bodies up to date with the components (also done before every step and ray cast).
  void sync();
  // A designer value of `part` (a Rigidbody, collider or wheel of this system) changed: the next
  // sync brings the body it is part of up to date.
  void changed(Component& part);

  // The body of rb, built now when its components changed since the last sync.
  BodyId bodyFor(Rigidbody& rb);
  // Game code placing a body: writes the transform and the body together (not a teleport seen
  // at the next step). Either part may be left out.
  void setPose(Rigidbody& rb, const std::optional<Vector3>& position, const std::optional<Quaternion>& rotation);

  // The body a collider's shape is part of (its Rigidbody's compound or its own static body) as
  // of the last sync; null when it is in none.
  BodyId bodyOf(const Collider& c) const;
  // Bodies this system holds in its world (Rigidbody compounds and static colliders).
  std::size_t bodyCount() const;

  // The system of a runtime, or nullptr when it runs without physics.
  static PhysicsSystem* of(Services& services) { return services.find<PhysicsSystem>(); }

 private:
  struct Impl;
  Services& rt_;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<Impl> impl_;
};

// Installs a system on any world (tests: a ScriptedPhysicsWorld whose raw pointer they keep) and
// returns it.
PhysicsSystem& installPhysics(Services& services, std::unique_ptr<PhysicsWorld> world);

}  // namespace sg
