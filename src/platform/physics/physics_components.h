#pragma once
// Physics as components on scene objects: a rigid body, its colliders and trigger volumes, and
// wheel colliders. They map onto the physics world through the runtime's PhysicsSystem, which
// each finds once, when it is switched on. Without one (or while switched off) every physics call
// does nothing and reads give neutral values: zero velocities, not grounded, and the object's own
// pose for positions.
//
// A Rigidbody's body is the compound of the enabled colliders on its object and its children
// (down to a child with a Rigidbody of its own). A collider with no Rigidbody above it is a static
// body of its own. WheelColliders hang on the nearest Rigidbody above them; a wheel object's
// position is the top of its suspension.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/quaternion.h"
#include "platform/physics/physics_world.h"

namespace sg {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;
  bool isTrigger = false;
  Vector3 center;  // offset in the object's frame
  float friction = 0.8f;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onValidate() override;

  // The Rigidbody whose body this collider is part of (the nearest one on its object or above),
  // or nullptr for a static collider. A collider under a switched-off Rigidbody is in no body.
  Rigidbody* attachedRigidbody() const;
  virtual ShapeDesc shape() const = 0;  // in the collider object's frame

  // Physics-layer bookkeeping: the shape userData that names this collider (its object id).
  uint64_t userData() const;
  // The live collider a shape userData names, or nullptr once it is gone.
  static Collider* fromUserData(uint64_t data);

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;  // found when switched on; cleared by the system when it goes
};

class BoxCollider : public Collider {
 public:
  Vector3 size = Vector3::one();
  ShapeDesc shape() const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc shape() const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // along the object's Y, caps included
  ShapeDesc shape() const override;
};

// Triangles, for static level geometry (ramps, loops, banks).
class MeshCollider : public Collider {
 public:
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  ShapeDesc shape() const override;
};

class Rigidbody : public Component {
 public:
  // Designer fields.
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool isKinematic = false;
  bool continuous = false;  // continuous collision detection (fast bodies)

  ~Rigidbody() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onValidate() override;

  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void setAngularVelocity(const Vector3& w);
  Vector3 centerOfMass() const;
  void setCenterOfMass(const Vector3& local);
  bool kinematic() const { return isKinematic; }
  void setKinematic(bool k);
  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  void addForce(const Vector3& f);
  void addForceAtPosition(const Vector3& f, const Vector3& worldPoint);
  // Changes the velocity at once, whatever the mass.
  void addVelocityChange(const Vector3& dv);

  BodyId body() const { return body_; }

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;  // while switched on
  BodyId body_;
  Vector3 centerOfMass_;
  bool hasCenterOfMass_ = false;
  uint64_t poseVersion_ = 0;  // transform version (object and ancestors) the body last matched
};

class WheelCollider : public Component {
 public:
  float radius = 0.4f;
  float suspensionDistance = 0.3f;
  float suspensionSpring = 35000.0f;
  float suspensionDamper = 4500.0f;
  float forwardFriction = 1.0f;
  float sidewaysFriction = 1.0f;

  ~WheelCollider() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onValidate() override;

  float motorTorque() const { return motorTorque_; }
  void setMotorTorque(float t);
  float brakeTorque() const { return brakeTorque_; }
  void setBrakeTorque(float t);
  float steerAngle() const { return steerAngle_; }
  void setSteerAngle(float degrees);
  bool isGrounded() const;
  bool getGroundHit(WheelHit& hit) const;
  // Ground hit as a collider, when the ground is one.
  Collider* groundCollider() const;
  // The wheel's centre and rotation (steer and spin); the wheel object's own pose while it has
  // no wheel in a physics world.
  void getWorldPose(Vector3& position, Quaternion& rotation) const;

  WheelId wheel() const { return wheel_; }

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;  // while switched on
  WheelId wheel_;
  float motorTorque_ = 0.0f;
  float brakeTorque_ = 0.0f;
  float steerAngle_ = 0.0f;
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
};

// Closest collider along a ray from `origin` (triggers skipped), ignoring the body of `ignore`.
bool raycast(Component& caller, const Vector3& origin, const Vector3& direction, float maxDistance,
             RaycastHit* hit = nullptr, const Rigidbody* ignore = nullptr);

}  // namespace sg
