/*
 * Stands between game code and the simulation backend: a public call looks up the body's or
 * wheel's state, checks its numbers, and then either reaches the matching raw operation or ends
 * there with a neutral result. Bad input is handled in three ways: body descriptions are repaired,
 * wheel sizes and rates are raised to a floor, and setters, forces and ray casts are refused.
 * Wheel inputs and sizes are answered from the kept WheelState, without asking the simulation. A
 * step refills the one event buffer that callers read afterwards.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace sg {

namespace {

bool finite(float v) { return std::isfinite(v); }
bool finite(const Vector3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(const Quaternion& q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

// The vector and quaternion forms replace the value as a whole: (NaN, 2, 3) becomes the fallback,
// not a mix of the two.
float orDefault(float v, float fallback) { return finite(v) ? v : fallback; }
Vector3 orDefault(const Vector3& v, const Vector3& fallback) { return finite(v) ? v : fallback; }
Quaternion orDefault(const Quaternion& q, const Quaternion& fallback) { return finite(q) ? q : fallback; }

// At least `least`; a non-finite value is the least too.
float atLeast(float v, float least) { return finite(v) ? std::max(v, least) : least; }

// A ray the queries can cast: a finite origin, some direction and a positive, finite length.
bool castable(const Vector3& origin, float length, float maxDistance) {
  // The direction needs no check of its own, because a NaN or infinite component makes its length
  // non-finite. An infinite maxDistance is refused too, so a caller wanting a long ray must pass a
  // large finite number.
  return finite(origin) && length > 0 && finite(length) && maxDistance > 0 && finite(maxDistance);
}

// Both stay above zero because they end up as divisors: tyre push is torque / radius, and
// suspension travel is divided by the suspension distance.
constexpr float kMinWheelRadius = 0.01f;
constexpr float kMinSuspension = 0.001f;

}  // namespace

BodyId PhysicsWorld::createBody(const BodyDesc& in) {
  // Default-built descriptions supply the fallbacks, so the initialisers in the header are the one
  // place to change them: a NaN friction becomes 0.8.
  const BodyDesc defaults;
  const ShapeDesc shapeDefaults;
  BodyDesc d = in;
  d.position = orDefault(d.position, defaults.position);
  d.rotation = orDefault(d.rotation, defaults.rotation);
  d.mass = orDefault(d.mass, defaults.mass);
  d.friction = orDefault(d.friction, defaults.friction);
  d.restitution = orDefault(d.restitution, defaults.restitution);
  d.linearDamping = orDefault(d.linearDamping, defaults.linearDamping);
  d.angularDamping = orDefault(d.angularDamping, defaults.angularDamping);
  // Shapes are repaired in place and none is dropped or reordered, so the shape indices used later
  // still match the caller's list.
  for (ShapeDesc& s : d.shapes) {
    s.halfExtents = orDefault(s.halfExtents, shapeDefaults.halfExtents);
    s.radius = orDefault(s.radius, shapeDefaults.radius);
    s.height = orDefault(s.height, shapeDefaults.height);
    s.localPosition = orDefault(s.localPosition, shapeDefaults.localPosition);
    s.localRotation = orDefault(s.localRotation, shapeDefaults.localRotation);
  }
  return rawCreateBody(d);
}

void PhysicsWorld::destroyBody(BodyId body) {
  if (isAlive(body)) rawDestroyBody(body);
}

Vector3 PhysicsWorld::position(BodyId body) const { return isAlive(body) ? rawPosition(body) : Vector3{}; }

Quaternion PhysicsWorld::rotation(BodyId body) const { return isAlive(body) ? rawRotation(body) : Quaternion{}; }

void PhysicsWorld::setPosition(BodyId body, const Vector3& position) {
  // Liveness is the sole condition on the body, so static and kinematic bodies can be placed as
  // well.
  if (isAlive(body) && finite(position)) rawSetPosition(body, position);
}

void PhysicsWorld::setRotation(BodyId body, const Quaternion& rotation) {
  if (isAlive(body) && finite(rotation)) rawSetRotation(body, rotation);
}

// A kinematic body reads as zero here without the backend being asked.
Vector3 PhysicsWorld::velocity(BodyId body) const { return moving(body) ? rawVelocity(body) : Vector3{}; }

void PhysicsWorld::setVelocity(BodyId body, const Vector3& velocity) {
  if (moving(body) && finite(velocity)) rawSetVelocity(body, velocity);
}

Vector3 PhysicsWorld::angularVelocity(BodyId body) const { return moving(body) ? rawAngularVelocity(body) : Vector3{}; }

void PhysicsWorld::setAngularVelocity(BodyId body, const Vector3& radiansPerSecond) {
  if (moving(body) && finite(radiansPerSecond)) rawSetAngularVelocity(body, radiansPerSecond);
}

Vector3 PhysicsWorld::centerOfMass(BodyId body) const { return isAlive(body) ? rawCenterOfMass(body) : Vector3{}; }

void PhysicsWorld::setCenterOfMass(BodyId body, const Vector3& localPoint) {
  const BodyState* s = bodyState(body);
  // Not moving(), which would turn kinematic bodies away; they may have their centre of mass
  // moved.
  if (s != nullptr && s->type != BodyDesc::Type::Static && finite(localPoint)) rawSetCenterOfMass(body, localPoint);
}

bool PhysicsWorld::isKinematic(BodyId body) const {
  const BodyState* s = bodyState(body);
  return s != nullptr && s->kinematic;
}

void PhysicsWorld::setKinematic(BodyId body, bool kinematic) {
  const BodyState* s = bodyState(body);
  // Asking for the state the body already has stops here. A real change brings the body to rest,
  // so passing repeats on could halt a moving body.
  if (s != nullptr && s->type != BodyDesc::Type::Static && s->kinematic != kinematic) rawSetKinematic(body, kinematic);
}

float PhysicsWorld::mass(BodyId body) const { return isAlive(body) ? rawMass(body) : 0.0f; }

void PhysicsWorld::addForce(BodyId body, const Vector3& force) {
  if (moving(body) && finite(force)) rawAddForce(body, force);
}

void PhysicsWorld::addForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) {
  if (moving(body) && finite(force) && finite(worldPoint)) rawAddForceAtPosition(body, force, worldPoint);
}

void PhysicsWorld::addVelocityChange(BodyId body, const Vector3& deltaVelocity) {
  if (moving(body) && finite(deltaVelocity)) rawAddVelocityChange(body, deltaVelocity);
}

void PhysicsWorld::setShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) {
  const BodyState* s = bodyState(body);
  // The order matters: the range test must come before the backend is asked about the shape. With
  // three shapes, indices 0 to 2 pass and 3 is dropped.
  if (s == nullptr || shapeIndex >= s->shapeCount || rawIsShapeEnabled(body, shapeIndex) == enabled) return;
  rawSetShapeEnabled(body, shapeIndex, enabled);
}

bool PhysicsWorld::isShapeEnabled(BodyId body, std::size_t shapeIndex) const {
  const BodyState* s = bodyState(body);
  return s != nullptr && shapeIndex < s->shapeCount && rawIsShapeEnabled(body, shapeIndex);
}

WheelId PhysicsWorld::addWheel(BodyId body, const WheelDesc& desc) {
  const BodyState* s = bodyState(body);
  // The type is the one given at creation, so a body created dynamic and since made kinematic
  // still accepts a wheel. A non-finite position has no sensible substitute and yields the null
  // id.
  if (s == nullptr || s->type != BodyDesc::Type::Dynamic || !finite(desc.localPosition)) return {};
  WheelDesc d = desc;
  // Unlike in createBody, a non-finite value becomes the floor, not the default: a NaN spring
  // gives 0, not 35000, and a radius of 0 or NaN gives 0.01. radius() later reports the raised
  // value.
  d.radius = atLeast(d.radius, kMinWheelRadius);
  d.suspensionDistance = atLeast(d.suspensionDistance, kMinSuspension);
  d.suspensionSpring = atLeast(d.suspensionSpring, 0.0f);
  d.suspensionDamper = atLeast(d.suspensionDamper, 0.0f);
  d.forwardFriction = atLeast(d.forwardFriction, 0.0f);
  d.sidewaysFriction = atLeast(d.sidewaysFriction, 0.0f);
  return rawAddWheel(body, d);
}

void PhysicsWorld::setMotorTorque(WheelId wheel, float torque) {
  // A refused torque leaves the previous one in force; it does not reset it to zero.
  if (isAlive(wheel) && finite(torque)) rawSetMotorTorque(wheel, torque);
}

void PhysicsWorld::setBrakeTorque(WheelId wheel, float torque) {
  if (isAlive(wheel) && finite(torque)) rawSetBrakeTorque(wheel, torque);
}

void PhysicsWorld::setSteerAngle(WheelId wheel, float degrees) {
  if (isAlive(wheel) && finite(degrees)) rawSetSteerAngle(wheel, degrees);
}

float PhysicsWorld::motorTorque(WheelId wheel) const {
  const WheelState* w = wheelState(wheel);
  return w ? w->motorTorque : 0.0f;
}

float PhysicsWorld::brakeTorque(WheelId wheel) const {
  const WheelState* w = wheelState(wheel);
  return w ? w->brakeTorque : 0.0f;
}

float PhysicsWorld::steerAngle(WheelId wheel) const {
  const WheelState* w = wheelState(wheel);
  return w ? w->steerAngle : 0.0f;
}

bool PhysicsWorld::isGrounded(WheelId wheel) const { return isAlive(wheel) && rawIsGrounded(wheel); }

std::optional<WheelHit> PhysicsWorld::groundHit(WheelId wheel) const {
  return isAlive(wheel) ? rawGroundHit(wheel) : std::nullopt;
}

bool PhysicsWorld::wheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const {
  if (!isAlive(wheel)) {
    // The outputs are overwritten on failure too, so a caller cannot keep its last pose by passing
    // the same variables again.
    position = {};
    rotation = {};
    return false;
  }
  rawWheelWorldPose(wheel, position, rotation);
  return true;
}

float PhysicsWorld::radius(WheelId wheel) const {
  const WheelState* w = wheelState(wheel);
  return w ? w->desc.radius : 0.0f;
}

float PhysicsWorld::suspensionDistance(WheelId wheel) const {
  const WheelState* w = wheelState(wheel);
  return w ? w->desc.suspensionDistance : 0.0f;
}

std::optional<RayHit> PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            BodyId ignore, bool hitTriggers) const {
  const float length = direction.magnitude();
  if (!castable(origin, length, maxDistance)) return std::nullopt;
  // Dividing by the length keeps maxDistance in metres whatever the direction's scale: (0, 0, 4)
  // with a maxDistance of 10 is cast as (0, 0, 1) and reaches 10 m, not 40.
  return rawRaycast(origin, direction / length, maxDistance, ignore, hitTriggers);
}

bool PhysicsWorld::raycastAny(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore,
                              bool hitTriggers) const {
  const float length = direction.magnitude();
  // The same test as in raycast() keeps the two answers in agreement, and evaluating it first
  // means a zero length is never divided by.
  return castable(origin, length, maxDistance) &&
         rawRaycastAny(origin, direction / length, maxDistance, ignore, hitTriggers);
}

void PhysicsWorld::step(float dt) {
  events_.clear();  // the buffer stays: a step reuses the last one's room
  // Comes after the clear, so a refused step leaves no events from the step before to be handled
  // twice. The negated comparison also catches NaN, which is not greater than zero.
  if (!(dt > 0) || !finite(dt)) return;
  rawStep(dt, events_);
}

void PhysicsWorld::setGravity(const Vector3& gravity) {
  if (!finite(gravity)) return;
  // gravity() answers from this copy, so it and the backend are changed together or, for
  // non-finite input, not at all.
  gravity_ = gravity;
  rawSetGravity(gravity);
}

}  // namespace sg
