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
  float lastStepDt() const { return lastDt_; }

  // PhysicsWorld.
  BodyId createBody(const BodyDesc& desc) override;
  void destroyBody(BodyId body) override;
  bool isAlive(BodyId body) const override;
  Vector3 position(BodyId body) const override;
  Quaternion rotation(BodyId body) const override;
  void setPosition(BodyId body, const Vector3& position) override;
  void setRotation(BodyId body, const Quaternion& rotation) override;
  Vector3 velocity(BodyId body) const override;
  void setVelocity(BodyId body, const Vector3& velocity) override;
  Vector3 angularVelocity(BodyId body) const override;
  void setAngularVelocity(BodyId body, const Vector3& radiansPerSecond) override;
  Vector3 centerOfMass(BodyId body) const override;
  void setCenterOfMass(BodyId body, const Vector3& localPoint) override;
  bool isKinematic(BodyId body) const override;
  void setKinematic(BodyId body, bool kinematic) override;
  float mass(BodyId body) const override;
  void addForce(BodyId body, const Vector3& force) override;
  void addForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) override;
  void addVelocityChange(BodyId body, const Vector3& deltaVelocity) override;
  void setShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) override;
  bool isShapeEnabled(BodyId body, std::size_t shapeIndex) const override;

  WheelId addWheel(BodyId body, const WheelDesc& desc) override;
  bool isAlive(WheelId wheel) const override;
  void setMotorTorque(WheelId wheel, float torque) override;
  void setBrakeTorque(WheelId wheel, float torque) override;
  void setSteerAngle(WheelId wheel, float degrees) override;
  float motorTorque(WheelId wheel) const override;
  float brakeTorque(WheelId wheel) const override;
  float steerAngle(WheelId wheel) const override;
  bool isGrounded(WheelId wheel) const override;
  std::optional<WheelHit> groundHit(WheelId wheel) const override;
  // Until the test sets a pose: the suspension top in the world, turned by the steer angle.
  void wheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const override;
  float radius(WheelId wheel) const override;
  float suspensionDistance(WheelId wheel) const override;

  // Records the query and returns what setRaycastResult gave.
  std::optional<RayHit> raycast(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore = {},
                                bool hitTriggers = false) const override;

  void step(float dt) override;
  const std::vector<PhysicsEvent>& events() const override { return events_; }
  Vector3 gravity() const override { return gravity_; }
  void setGravity(const Vector3& gravity) override { gravity_ = gravity; }

 private:
  struct Body;
  struct Wheel;
  Body* movable(BodyId id) const;  // live, dynamic and not kinematic

  IdSlots<BodyId, Body> bodies_;
  IdSlots<WheelId, Wheel> wheels_;
  std::vector<PhysicsEvent> queued_;
  std::vector<PhysicsEvent> events_;
  std::vector<AppliedForce> forces_;
  mutable std::vector<RaycastQuery> rays_;
  std::optional<RayHit> rayResult_;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  int steps_ = 0;
  float lastDt_ = 0.0f;
};

}  // namespace sg
