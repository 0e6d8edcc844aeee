#pragma once
// The physics facade: rigid bodies made of collider and trigger shapes, raycast wheels, ray
// casts and contact/trigger events, stepped at a fixed rate by the frame loop.
//
// Conventions: world and body frames are +X right, +Y up, +Z forward; metres, kilograms,
// seconds; angular velocities in radians per second; steer angles in degrees.
//
// Ids are {index, generation}; generation 0 is the null id. An id whose body (or wheel) is gone
// resolves to nothing: every call on it does nothing and every query returns a neutral value
// (zero vector, identity rotation, false, 0, std::nullopt).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace sg {

struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool isNull() const { return generation == 0; }
  constexpr bool operator==(const BodyId&) const = default;
};

struct WheelId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool isNull() const { return generation == 0; }
  constexpr bool operator==(const WheelId&) const = default;
};

// One collider or trigger volume of a body, placed in the body's frame.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
  float radius = 0.5f;                    // Sphere, Capsule
  float height = 2.0f;                    // Capsule: total height along local Y, caps included
  // Mesh: triangles (three indices each). On a static body the exact triangles collide; on a
  // dynamic or kinematic body the convex hull of the vertices does.
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;
  Vector3 localPosition;
  Quaternion localRotation;
  // A trigger reports what enters it and never pushes anything. Triggers on a dynamic body move
  // with it (a sensor on the car) and take no part in its mass.
  bool isTrigger = false;
  uint64_t userData = 0;  // reported back in hits and events
};

struct BodyDesc {
  enum class Type { Static, Dynamic, Kinematic };
  Type type = Type::Dynamic;
  Vector3 position;
  Quaternion rotation;
  float mass = 1.0f;        // dynamic and kinematic bodies; static bodies have none
  bool continuous = false;  // sweep fast motion so the body cannot pass through thin colliders
  float friction = 0.8f;
  float restitution = 0.0f;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  std::vector<ShapeDesc> shapes;  // the body is the compound of these
};

// A raycast wheel on a dynamic body, sprung along the body's -Y.
//
// localPosition is the top of the suspension: the wheel centre at full compression, in the
// body's frame. The wheel centre hangs at most suspensionDistance below it; the ground counts
// when it is within suspensionDistance + radius below localPosition. The spring pushes with
// suspensionSpring × compression (compression 0 at full extension, suspensionDistance at full
// compression) plus suspensionDamper × compression speed, and never pulls. So a hit point p
// seen in the frame of the suspension top has travel (-p.y - radius) / suspensionDistance:
// 0 fully compressed, 1 fully extended.
struct WheelDesc {
  Vector3 localPosition;
  float radius = 0.4f;
  float suspensionDistance = 0.3f;
  float suspensionSpring = 35000.0f;  // N/m
  float suspensionDamper = 4500.0f;   // N·s/m
  float forwardFriction = 1.0f;       // grip along the rolling direction, × the wheel's load
  float sidewaysFriction = 1.0f;      // grip along the axle, × the wheel's load
  uint64_t userData = 0;
};

struct WheelHit {
  Vector3 point;
  Vector3 normal;
  uint64_t userData = 0;  // of the ground shape
  float force = 0.0f;     // suspension force pushing the body at this contact, N
};

struct RayHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  uint64_t userData = 0;  // of the shape hit
  BodyId body;
};

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // points from the other shape toward self
};

// Events are per pair of shapes, and every pair is reported from both sides: one event with A as
// self, then one with B as self. A contact begins when two colliders touch (within 1 cm) and
// ends once they are more than 5 cm apart, so a box rocking on its edge does not flicker. A
// shape enters a trigger when it overlaps it after a step or crossed it during the step, so a
// thin gate passed at speed between two steps still counts (teleports are not swept). A pair
// ends (ContactEnd, TriggerExit) in the first step in which it no longer touches for whatever
// reason: moved apart, shape disabled, body destroyed, or no longer a reportable pair. Contacts
// need a dynamic body on one side; triggers need a dynamic or kinematic body on one side.
// Triggers do not report each other. Wheels are rays and make no events of their own.
struct PhysicsEvent {
  enum class Kind { ContactBegin, ContactEnd, TriggerEnter, TriggerExit };
  Kind kind = Kind::ContactBegin;
  uint64_t self = 0;   // shape userData of the side this event is for
  uint64_t other = 0;  // shape userData of the other side
  BodyId selfBody;     // may already be dead for an end caused by destroying it
  BodyId otherBody;
  std::vector<ContactPoint> points;  // ContactBegin only
};

// ---- the backend's raw operations, one interface per concept ---------------------------------
// PhysicsWorld's rules call them with live ids only (of a body that may move, where the rule says
// so), finite numbers, unit rotations and shape indices in range. A backend implements every group;
// a default below is the right behaviour for any backend that does not override it.

// What the rules need to know of a live body; the backend keeps one per body, and keeps in it the
// changes the rules do not make themselves (a body made kinematic).
struct BodyState {
  BodyDesc::Type type = BodyDesc::Type::Dynamic;  // as created
  bool kinematic = false;
  std::size_t shapeCount = 0;
};

// What the rules answer for a live wheel without asking the simulation: what it was made from
// (sizes already raised to their least) and the driver's inputs. The backend keeps one per wheel.
struct WheelState {
  WheelDesc desc;
  float motorTorque = 0.0f;
  float brakeTorque = 0.0f;
  float steerAngle = 0.0f;
};

// Bodies: their lifetime, pose, motion, the forces on them and their shapes.
class PhysicsBodies {
 protected:
  ~PhysicsBodies() = default;

  virtual const BodyState* bodyState(BodyId body) const = 0;  // nullptr: no such body
  virtual BodyId rawCreateBody(const BodyDesc& desc) = 0;
  virtual void rawDestroyBody(BodyId body) = 0;  // its wheels go with it

  virtual Vector3 rawPosition(BodyId body) const = 0;
  virtual Quaternion rawRotation(BodyId body) const = 0;
  virtual void rawSetPosition(BodyId body, const Vector3& position) = 0;
  virtual void rawSetRotation(BodyId body, const Quaternion& rotation) = 0;

  virtual Vector3 rawVelocity(BodyId body) const = 0;  // moving bodies, as the setters below
  virtual void rawSetVelocity(BodyId body, const Vector3& velocity) = 0;
  virtual Vector3 rawAngularVelocity(BodyId body) const = 0;
  virtual void rawSetAngularVelocity(BodyId body, const Vector3& radiansPerSecond) = 0;
  virtual Vector3 rawCenterOfMass(BodyId body) const = 0;
  virtual void rawSetCenterOfMass(BodyId body, const Vector3& localPoint) = 0;  // not static
  virtual void rawSetKinematic(BodyId body, bool kinematic) = 0;                // not static, a change
  virtual float rawMass(BodyId body) const = 0;

  virtual void rawAddForce(BodyId body, const Vector3& force) = 0;
  virtual void rawAddForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) = 0;
  virtual void rawAddVelocityChange(BodyId body, const Vector3& deltaVelocity) = 0;

  virtual void rawSetShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) = 0;  // a change
  virtual bool rawIsShapeEnabled(BodyId body, std::size_t shapeIndex) const = 0;
};

// Wheels: made on a body created dynamic, driven by their inputs, touching the ground.
class PhysicsWheels {
 protected:
  ~PhysicsWheels() = default;

  virtual WheelState* wheelState(WheelId wheel) const = 0;              // nullptr: no such wheel
  virtual WheelId rawAddWheel(BodyId body, const WheelDesc& desc) = 0;  // keeps desc in its WheelState

  // The inputs are kept in the wheel's state; a backend that reads them only when it steps needs
  // nothing more.
  virtual void rawSetMotorTorque(WheelId wheel, float torque) { wheelState(wheel)->motorTorque = torque; }
  virtual void rawSetBrakeTorque(WheelId wheel, float torque) { wheelState(wheel)->brakeTorque = torque; }
  virtual void rawSetSteerAngle(WheelId wheel, float degrees) { wheelState(wheel)->steerAngle = degrees; }

  virtual std::optional<WheelHit> rawGroundHit(WheelId wheel) const = 0;  // nullopt: not grounded
  virtual bool rawIsGrounded(WheelId wheel) const { return rawGroundHit(wheel).has_value(); }
  virtual void rawWheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const = 0;
};

// Queries of the world as it stands.
class PhysicsQueries {
 protected:
  ~PhysicsQueries() = default;

  // A unit direction and a positive, finite length; `ignore` may be dead.
  virtual std::optional<RayHit> rawRaycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           BodyId ignore, bool hitTriggers) const = 0;
  // Whether rawRaycast with the same arguments finds a hit: always its answer, and a backend
  // may find it sooner (at the first collider met rather than the closest).
  virtual bool rawRaycastAny(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore,
                             bool hitTriggers) const {
    return rawRaycast(origin, direction, maxDistance, ignore, hitTriggers).has_value();
  }
};

// The simulation: its step and what acts on every body in it.
class PhysicsSimulation {
 protected:
  ~PhysicsSimulation() = default;

  // A positive, finite step; appends what it produced to `events` (given empty, its buffer kept).
  virtual void rawStep(float dt, std::vector<PhysicsEvent>& events) = 0;
  virtual void rawSetGravity(const Vector3& gravity) = 0;
};

// The rules every backend shares live here, once: the public methods reject non-finite input,
// answer dead ids with neutral values, apply the "dynamic bodies only" rules, and only then call
// the backend's raw operations, which may take their input as valid.
class PhysicsWorld : protected PhysicsBodies,
                     protected PhysicsWheels,
                     protected PhysicsQueries,
                     protected PhysicsSimulation {
 public:
  virtual ~PhysicsWorld() = default;

  // Bodies. Non-finite numbers in the description fall back to their defaults.
  BodyId createBody(const BodyDesc& desc);
  void destroyBody(BodyId body);
  bool isAlive(BodyId body) const { return bodyState(body) != nullptr; }

  // Pose of the body's frame (not of its centre of mass). Setting it teleports the body and
  // keeps its velocities.
  Vector3 position(BodyId body) const;
  Quaternion rotation(BodyId body) const;
  void setPosition(BodyId body, const Vector3& position);
  void setRotation(BodyId body, const Quaternion& rotation);

  // Velocities of the centre of mass; zero for static and kinematic bodies.
  Vector3 velocity(BodyId body) const;
  void setVelocity(BodyId body, const Vector3& velocity);
  Vector3 angularVelocity(BodyId body) const;
  void setAngularVelocity(BodyId body, const Vector3& radiansPerSecond);

  // The point, in the body's frame, about which the body turns (initially its origin). Moving it
  // leaves the body where it is. Static bodies have none to move.
  Vector3 centerOfMass(BodyId body) const;
  void setCenterOfMass(BodyId body, const Vector3& localPoint);

  // A kinematic body is not moved by physics: it stays where it is put and pushes dynamic
  // bodies without being pushed. Static bodies cannot become kinematic. A body that changes
  // between the two stops and starts again from rest.
  bool isKinematic(BodyId body) const;
  void setKinematic(BodyId body, bool kinematic);
  float mass(BodyId body) const;

  // Forces act during the next step; a velocity change acts at once and ignores the mass. All
  // three affect dynamic bodies only.
  void addForce(BodyId body, const Vector3& force);
  void addForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint);
  void addVelocityChange(BodyId body, const Vector3& deltaVelocity);

  // shapeIndex is the position in BodyDesc::shapes. A disabled collider stops colliding, a
  // disabled trigger stops reporting.
  void setShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled);
  bool isShapeEnabled(BodyId body, std::size_t shapeIndex) const;

  // Wheels, on bodies created dynamic only (null id otherwise). They go when their body goes.
  // Sizes and rates below their least sensible value are raised to it.
  WheelId addWheel(BodyId body, const WheelDesc& desc);
  bool isAlive(WheelId wheel) const { return wheelState(wheel) != nullptr; }
  // N·m; positive drives the body along its +Z. The tyre pushes torque / radius newtons along
  // its rolling direction, as far as its grip allows (load × forwardFriction, shared with the
  // sideways grip).
  void setMotorTorque(WheelId wheel, float torque);
  // N·m; the tyre resists rolling with up to torque / radius newtons, within its grip. A brake
  // only ever slows the rolling, never reverses it. Every wheel also has a little rolling
  // resistance (1.5 % of its load), so a parked car stays put.
  void setBrakeTorque(WheelId wheel, float torque);
  // Degrees about the body's +Y; positive turns toward +X (right) when driving along +Z.
  void setSteerAngle(WheelId wheel, float degrees);
  float motorTorque(WheelId wheel) const;
  float brakeTorque(WheelId wheel) const;
  float steerAngle(WheelId wheel) const;
  // Ground contact as found by the last step.
  bool isGrounded(WheelId wheel) const;
  std::optional<WheelHit> groundHit(WheelId wheel) const;
  // World pose of the wheel itself: centre at its current suspension length, rotation including
  // steer and spin. A dead id gives zero and identity, and false.
  bool wheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const;
  float radius(WheelId wheel) const;
  float suspensionDistance(WheelId wheel) const;

  // Closest collider along the ray (triggers too when asked), skipping the body `ignore`. A ray
  // with a non-finite origin, no direction or no length hits nothing.
  std::optional<RayHit> raycast(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore = {},
                                bool hitTriggers = false) const;
  // Whether raycast() with the same arguments hits anything, for a caller that needs no more.
  bool raycastAny(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore = {},
                  bool hitTriggers = false) const;

  // One fixed step (the game always steps 0.02 s; a step of no time, or none at all, does nothing
  // but empty the events). events() then lists what this step produced, in a fixed order:
  // ContactBegin, ContactEnd, TriggerEnter, TriggerExit, each kind ordered by body index,
  // generation and shape index.
  void step(float dt);
  const std::vector<PhysicsEvent>& events() const { return events_; }

  Vector3 gravity() const { return gravity_; }
  void setGravity(const Vector3& gravity);  // default (0, -9.81, 0)

 protected:
  // Moving: live, not static, not kinematic.
  bool moving(BodyId body) const {
    const BodyState* s = bodyState(body);
    return s != nullptr && s->type != BodyDesc::Type::Static && !s->kinematic;
  }

 private:
  std::vector<PhysicsEvent> events_;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
};

}  // namespace sg
