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
//
// Designer values (mass, friction, sizes, suspension ...) are read and set through accessors; a
// value set while the component is switched on queues its body, which the next step or ray cast
// brings up to date (rebuilt where the shape or the wheel changed, keeping its velocities). Scene
// files and scripts reach the same values by their field names ("mass", "isTrigger", ...).
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/quaternion.h"
#include "platform/physics/physics_world.h"

namespace sg {

class PhysicsSystem;
class Rigidbody;
struct PhysicsFieldRegistration;

class Collider : public Component {
 public:
  ~Collider() override;
  // A trigger volume reports what enters and leaves it and stops nothing.
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  // Offset in the object's frame.
  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& offset);
  // A body has one friction: that of its first solid collider.
  float friction() const { return friction_; }
  void setFriction(float friction);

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

 protected:
  // A value of this collider's shape changed: its body is queued for the next step.
  void shapeChanged();

 private:
  friend class PhysicsSystem;
  friend struct PhysicsFieldRegistration;
  PhysicsSystem* system_ = nullptr;  // found when switched on; cleared by the system when it goes
  bool isTrigger_ = false;
  Vector3 center_;
  float friction_ = 0.8f;
};

class BoxCollider : public Collider {
 public:
  const Vector3& size() const { return size_; }
  void setSize(const Vector3& size);
  ShapeDesc shape() const override;

 private:
  friend struct PhysicsFieldRegistration;
  Vector3 size_ = Vector3::one();
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  ShapeDesc shape() const override;

 private:
  friend struct PhysicsFieldRegistration;
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  // Along the object's Y, caps included.
  float height() const { return height_; }
  void setHeight(float height);
  ShapeDesc shape() const override;

 private:
  friend struct PhysicsFieldRegistration;
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

// Triangles, for static level geometry (ramps, loops, banks).
class MeshCollider : public Collider {
 public:
  const std::vector<Vector3>& vertices() const { return vertices_; }
  void setVertices(std::vector<Vector3> vertices);
  // Three vertex indices per triangle.
  const std::vector<int>& triangles() const { return triangles_; }
  void setTriangles(std::vector<int> triangles);
  ShapeDesc shape() const override;

 private:
  friend struct PhysicsFieldRegistration;
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
};

class Rigidbody : public Component {
 public:
  // Designer values; see the top of this file for when a change takes effect.
  float mass() const { return mass_; }
  void setMass(float mass);
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  // Continuous collision detection, for fast bodies.
  bool continuous() const { return continuous_; }
  void setContinuous(bool on);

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
  // A kinematic body is moved by game code only, and pushes what it meets. Takes effect at once.
  bool kinematic() const { return isKinematic_; }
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
  friend struct PhysicsFieldRegistration;
  void valuesChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool isKinematic_ = false;
  bool continuous_ = false;
  PhysicsSystem* system_ = nullptr;  // while switched on
  BodyId body_;
  Vector3 centerOfMass_;
  bool hasCenterOfMass_ = false;
  uint64_t poseVersion_ = 0;  // transform version (object and ancestors) the body last matched
};

class WheelCollider : public Component {
 public:
  // Designer values; see the top of this file for when a change takes effect.
  float radius() const { return radius_; }
  void setRadius(float radius);
  float suspensionDistance() const { return suspensionDistance_; }
  void setSuspensionDistance(float distance);
  float suspensionSpring() const { return suspensionSpring_; }
  void setSuspensionSpring(float spring);
  float suspensionDamper() const { return suspensionDamper_; }
  void setSuspensionDamper(float damper);
  float forwardFriction() const { return forwardFriction_; }
  void setForwardFriction(float friction);
  float sidewaysFriction() const { return sidewaysFriction_; }
  void setSidewaysFriction(float friction);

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
  friend struct PhysicsFieldRegistration;
  void valuesChanged();

  float radius_ = 0.4f;
  float suspensionDistance_ = 0.3f;
  float suspensionSpring_ = 35000.0f;
  float suspensionDamper_ = 4500.0f;
  float forwardFriction_ = 1.0f;
  float sidewaysFriction_ = 1.0f;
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
// Without `hit` it only finds out whether there is one, which can take less work.
bool raycast(Component& caller, const Vector3& origin, const Vector3& direction, float maxDistance,
             RaycastHit* hit = nullptr, const Rigidbody* ignore = nullptr);

}  // namespace sg
