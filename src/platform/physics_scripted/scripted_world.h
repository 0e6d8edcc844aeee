#pragma once
// A physics world whose answers the test sets: nothing is simulated. Poses and velocities are
// stored and read back, forces are recorded for the test to read, wheels report the contact the
// test gives them, ray casts return the result the test gives, and step() delivers the events
// the test queued. Ids, dead-id behaviour and the "dynamic bodies only" rules are those of the
// real world, so game rules tested here behave the same on Bullet.
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/physics/id_slots.h"
#include "platform/physics/physics_world.h"

namespace sg {

class ScriptedPhysicsWorld final : public PhysicsWorld {
 public:
  struct AppliedForce {
    BodyId body;
    Vector3 force;
    std::optional<Vector3> position;  // set for addForceAtPosition
  };
  struct RaycastQuery {
    Vector3 origin;
    Vector3 direction;
    float maxDistance = 0.0f;
    BodyId ignore;
    bool hitTriggers = false;
  };

  ScriptedPhysicsWorld();
  ~ScriptedPhysicsWorld() override;

  // What the test sets.
  void setGrounded(WheelId wheel, bool grounded);
  void setGroundHit(WheelId wheel, std::optional<WheelHit> hit);  // independent of setGrounded
  void setWheelPose(WheelId wheel, const Vector3& position, const Quaternion& rotation);
  void setRaycastResult(std::optional<RayHit> hit);  // answer to every later raycast
  void queueEvent(PhysicsEvent event);               // delivered by the next step()

  // What the test reads.
  const std::vector<AppliedForce>& appliedForces() const { return forces_; }
  void clearAppliedForces() { forces_.clear(); }
  const std::vector<RaycastQuery>& raycastQueries() const { return rays_; }
  void clearRaycastQueries() { rays_.clear(); }
  int stepCount() const { return steps_; }
  // What a live body or wheel was made from (nullptr for a dead id): the designer values the
  // components handed over.
  const BodyDesc* bodyDesc(BodyId body) const;
  const WheelDesc* wheelDesc(WheelId wheel) const;
  float lastStepDt() const { return lastDt_; }

 private:
  // PhysicsWorld's raw operations: the rules above them are the real world's. The wheels' inputs,
  // sizes and the gravity are kept as the façade keeps them: nothing here reads them.
  // Bodies: poses and velocities stored and read back, forces recorded.
  const BodyState* bodyState(BodyId body) const override;
  BodyId rawCreateBody(const BodyDesc& desc) override;
  void rawDestroyBody(BodyId body) override;
  Vector3 rawPosition(BodyId body) const override;
  Quaternion rawRotation(BodyId body) const override;
  void rawSetPosition(BodyId body, const Vector3& position) override;
  void rawSetRotation(BodyId body, const Quaternion& rotation) override;
  Vector3 rawVelocity(BodyId body) const override;
  void rawSetVelocity(BodyId body, const Vector3& velocity) override;
  Vector3 rawAngularVelocity(BodyId body) const override;
  void rawSetAngularVelocity(BodyId body, const Vector3& radiansPerSecond) override;
  Vector3 rawCenterOfMass(BodyId body) const override;
  void rawSetCenterOfMass(BodyId body, const Vector3& localPoint) override;
  void rawSetKinematic(BodyId body, bool kinematic) override;
  float rawMass(BodyId body) const override;
  void rawAddForce(BodyId body, const Vector3& force) override;
  void rawAddForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) override;
  void rawAddVelocityChange(BodyId body, const Vector3& deltaVelocity) override;
  void rawSetShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) override;
  bool rawIsShapeEnabled(BodyId body, std::size_t shapeIndex) const override;
  // Wheels: the contact and pose the test gives.
  WheelState* wheelState(WheelId wheel) const override;
  WheelId rawAddWheel(BodyId body, const WheelDesc& desc) override;
  bool rawIsGrounded(WheelId wheel) const override;
  std::optional<WheelHit> rawGroundHit(WheelId wheel) const override;
  // Until the test sets a pose: the suspension top in the world, turned by the steer angle.
  void rawWheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const override;
  // Records the query and returns what setRaycastResult gave.
  std::optional<RayHit> rawRaycast(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore,
                                   bool hitTriggers) const override;
  // Delivers the queued events. Nothing falls: the gravity is only the façade's to read back.
  void rawStep(float dt, std::vector<PhysicsEvent>& events) override;
  void rawSetGravity(const Vector3&) override {}

  struct Body;
  struct Wheel;

  IdSlots<BodyId, Body> bodies_;
  IdSlots<WheelId, Wheel> wheels_;
  std::vector<PhysicsEvent> queued_;
  std::vector<AppliedForce> forces_;
  mutable std::vector<RaycastQuery> rays_;
  std::optional<RayHit> rayResult_;
  int steps_ = 0;
  float lastDt_ = 0.0f;
};

}  // namespace sg
