/*
 * Keeps bodies and wheels as plain records in two id tables. Each call looks its id up afresh, so
 * an id that finds nothing turns a setter into a no-op and a getter into a zero, false or default
 * value. Velocities and forces go through movable(), while poses, wheel inputs and shape flags
 * reach the record directly. Body and wheel refer to each other by id, and destroying the body
 * removes both. Queued events become readable at the next step(), which replaces the batch before
 * it.
 */
#include "platform/physics/scripted_world.h"

#include <utility>

namespace sg {

// The type is fixed in createBody while the kinematic flag can change later, so whether a body
// moves depends on both.
struct ScriptedPhysicsWorld::Body {
  BodyDesc::Type type = BodyDesc::Type::Dynamic;
  float mass = 0.0f;
  Vector3 position;
  Quaternion rotation;
  Vector3 velocity;
  Vector3 angularVelocity;
  Vector3 centerOfMass;
  bool kinematic = false;
  // One flag per shape of the descriptor, in the same order; its size bounds the valid shape
  // indices.
  std::vector<bool> shapeEnabled;
  std::vector<WheelId> wheels;
};

// Torques are only stored and read back; of the inputs, steerAngle alone affects another answer,
// the default pose.
struct ScriptedPhysicsWorld::Wheel {
  BodyId body;
  WheelDesc desc;
  float motorTorque = 0.0f;
  float brakeTorque = 0.0f;
  float steerAngle = 0.0f;
  bool grounded = false;
  std::optional<WheelHit> hit;
  // Once true it stays true, so a wheel given a pose no longer follows its body.
  bool hasPose = false;
  Vector3 posePosition;
  Quaternion poseRotation;
};

// Defined here, where Body and Wheel are complete: the tables take them as unique_ptr, and
// destroying one needs the full type.
ScriptedPhysicsWorld::ScriptedPhysicsWorld() = default;
ScriptedPhysicsWorld::~ScriptedPhysicsWorld() = default;

// Tests for "not Static" rather than Dynamic, so a body created Kinematic passes once
// setKinematic(false) releases it.
ScriptedPhysicsWorld::Body* ScriptedPhysicsWorld::movable(BodyId id) const {
  Body* b = bodies_.find(id);
  return b != nullptr && b->type != BodyDesc::Type::Static && !b->kinematic ? b : nullptr;
}

void ScriptedPhysicsWorld::setGrounded(WheelId wheel, bool grounded) {
  if (Wheel* w = wheels_.find(wheel)) w->grounded = grounded;
}

void ScriptedPhysicsWorld::setGroundHit(WheelId wheel, std::optional<WheelHit> hit) {
  if (Wheel* w = wheels_.find(wheel)) w->hit = std::move(hit);
}

void ScriptedPhysicsWorld::setWheelPose(WheelId wheel, const Vector3& position, const Quaternion& rotation) {
  if (Wheel* w = wheels_.find(wheel)) {
    w->hasPose = true;
    w->posePosition = position;
    w->poseRotation = rotation;
  }
}

// An empty hit makes later casts miss, which is also the state before the first call.
void ScriptedPhysicsWorld::setRaycastResult(std::optional<RayHit> hit) { rayResult_ = std::move(hit); }

void ScriptedPhysicsWorld::queueEvent(PhysicsEvent event) { queued_.push_back(std::move(event)); }

BodyId ScriptedPhysicsWorld::createBody(const BodyDesc& desc) {
  auto b = std::make_unique<Body>();
  b->type = desc.type;
  // A descriptor mass of 50 is kept for a Dynamic or Kinematic body but reads back as 0 for a
  // Static one.
  b->mass = desc.type == BodyDesc::Type::Static ? 0.0f : desc.mass;
  b->position = desc.position;
  b->rotation = desc.rotation;
  b->kinematic = desc.type == BodyDesc::Type::Kinematic;
  b->shapeEnabled.assign(desc.shapes.size(), true);
  return bodies_.insert(std::move(b));
}

void ScriptedPhysicsWorld::destroyBody(BodyId body) {
  // Taking the record out first keeps its wheel list readable until the function returns.
  std::unique_ptr<Body> b = bodies_.remove(body);
  if (!b) return;
  // wheelWorldPose dereferences the wheel's body unchecked, so no wheel may outlive it.
  for (WheelId w : b->wheels) wheels_.remove(w);
}

bool ScriptedPhysicsWorld::isAlive(BodyId body) const { return bodies_.find(body) != nullptr; }

Vector3 ScriptedPhysicsWorld::position(BodyId body) const {
  const Body* b = bodies_.find(body);
  return b ? b->position : Vector3{};
}

Quaternion ScriptedPhysicsWorld::rotation(BodyId body) const {
  const Body* b = bodies_.find(body);
  return b ? b->rotation : Quaternion{};
}

// Accepts Static and kinematic bodies too, and leaves the velocity alone: moving a body does not
// stop it.
void ScriptedPhysicsWorld::setPosition(BodyId body, const Vector3& position) {
  if (Body* b = bodies_.find(body)) b->position = position;
}

void ScriptedPhysicsWorld::setRotation(BodyId body, const Quaternion& rotation) {
  if (Body* b = bodies_.find(body)) b->rotation = rotation;
}

Vector3 ScriptedPhysicsWorld::velocity(BodyId body) const {
  const Body* b = movable(body);
  return b ? b->velocity : Vector3{};
}

void ScriptedPhysicsWorld::setVelocity(BodyId body, const Vector3& velocity) {
  if (Body* b = movable(body)) b->velocity = velocity;
}

Vector3 ScriptedPhysicsWorld::angularVelocity(BodyId body) const {
  const Body* b = movable(body);
  return b ? b->angularVelocity : Vector3{};
}

void ScriptedPhysicsWorld::setAngularVelocity(BodyId body, const Vector3& radiansPerSecond) {
  if (Body* b = movable(body)) b->angularVelocity = radiansPerSecond;
}

Vector3 ScriptedPhysicsWorld::centerOfMass(BodyId body) const {
  const Body* b = bodies_.find(body);
  return b ? b->centerOfMass : Vector3{};
}

void ScriptedPhysicsWorld::setCenterOfMass(BodyId body, const Vector3& localPoint) {
  if (Body* b = bodies_.find(body); b != nullptr && b->type != BodyDesc::Type::Static) b->centerOfMass = localPoint;
}

bool ScriptedPhysicsWorld::isKinematic(BodyId body) const {
  const Body* b = bodies_.find(body);
  return b != nullptr && b->kinematic;
}

void ScriptedPhysicsWorld::setKinematic(BodyId body, bool kinematic) {
  Body* b = bodies_.find(body);
  // The equality test matters: without it, a repeated setKinematic(body, false) would wipe a
  // moving body's velocity.
  if (b == nullptr || b->type == BodyDesc::Type::Static || b->kinematic == kinematic) return;
  // Like the real world: a body stops when it becomes kinematic and starts again from rest.
  b->kinematic = kinematic;
  b->velocity = {};
  b->angularVelocity = {};
}

float ScriptedPhysicsWorld::mass(BodyId body) const {
  const Body* b = bodies_.find(body);
  return b ? b->mass : 0.0f;
}

void ScriptedPhysicsWorld::addForce(BodyId body, const Vector3& force) {
  // The velocity stays as it was. A refused body leaves no entry, so the log holds only forces
  // that were accepted.
  if (movable(body)) forces_.push_back({body, force, std::nullopt});
}

void ScriptedPhysicsWorld::addForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) {
  if (movable(body)) forces_.push_back({body, force, worldPoint});
}

void ScriptedPhysicsWorld::addVelocityChange(BodyId body, const Vector3& deltaVelocity) {
  // Takes effect at once and is not logged: (1, 0, 0) plus (0, 2, 0) reads back as (1, 2, 0)
  // before any step.
  if (Body* b = movable(body)) b->velocity += deltaVelocity;
}

void ScriptedPhysicsWorld::setShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) {
  Body* b = bodies_.find(body);
  if (b != nullptr && shapeIndex < b->shapeEnabled.size()) b->shapeEnabled[shapeIndex] = enabled;
}

bool ScriptedPhysicsWorld::isShapeEnabled(BodyId body, std::size_t shapeIndex) const {
  const Body* b = bodies_.find(body);
  return b != nullptr && shapeIndex < b->shapeEnabled.size() && b->shapeEnabled[shapeIndex];
}

WheelId ScriptedPhysicsWorld::addWheel(BodyId body, const WheelDesc& desc) {
  Body* b = bodies_.find(body);
  // Looks at the type, not the flag: a Dynamic body held kinematic can still get wheels, while one
  // created Kinematic cannot, even after release.
  if (b == nullptr || b->type != BodyDesc::Type::Dynamic) return {};
  auto w = std::make_unique<Wheel>();
  w->body = body;
  w->desc = desc;
  const WheelId id = wheels_.insert(std::move(w));
  b->wheels.push_back(id);
  return id;
}

bool ScriptedPhysicsWorld::isAlive(WheelId wheel) const { return wheels_.find(wheel) != nullptr; }

void ScriptedPhysicsWorld::setMotorTorque(WheelId wheel, float torque) {
  if (Wheel* w = wheels_.find(wheel)) w->motorTorque = torque;
}

void ScriptedPhysicsWorld::setBrakeTorque(WheelId wheel, float torque) {
  if (Wheel* w = wheels_.find(wheel)) w->brakeTorque = torque;
}

void ScriptedPhysicsWorld::setSteerAngle(WheelId wheel, float degrees) {
  if (Wheel* w = wheels_.find(wheel)) w->steerAngle = degrees;
}

float ScriptedPhysicsWorld::motorTorque(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w ? w->motorTorque : 0.0f;
}

float ScriptedPhysicsWorld::brakeTorque(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w ? w->brakeTorque : 0.0f;
}

float ScriptedPhysicsWorld::steerAngle(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w ? w->steerAngle : 0.0f;
}

bool ScriptedPhysicsWorld::isGrounded(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w != nullptr && w->grounded;
}

std::optional<WheelHit> ScriptedPhysicsWorld::groundHit(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w ? w->hit : std::nullopt;
}

void ScriptedPhysicsWorld::wheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const {
  const Wheel* w = wheels_.find(wheel);
  if (w == nullptr) {
    position = {};
    rotation = {};
    return;
  }
  if (w->hasPose) {
    position = w->posePosition;
    rotation = w->poseRotation;
    return;
  }
  const Body* b = bodies_.find(w->body);  // alive: a body's wheels go with it
  // With an unrotated body at (10, 0, 0) and localPosition (1, 0, 2), the wheel is at (11, 0, 2).
  position = b->position + b->rotation * w->desc.localPosition;
  // The steer is the right-hand factor, so it turns about the body's own up axis, even when the
  // body is tilted.
  rotation = b->rotation * Quaternion::angleAxis(w->steerAngle, Vector3::up());
}

float ScriptedPhysicsWorld::radius(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w ? w->desc.radius : 0.0f;
}

float ScriptedPhysicsWorld::suspensionDistance(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w ? w->desc.suspensionDistance : 0.0f;
}

std::optional<RayHit> ScriptedPhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                    BodyId ignore, bool hitTriggers) const {
  // The arguments are logged but not applied, so the scripted hit comes back even if it lies
  // beyond maxDistance or names the ignored body.
  rays_.push_back({origin, direction, maxDistance, ignore, hitTriggers});
  return rayResult_;
}

void ScriptedPhysicsWorld::step(float dt) {
  // A batch lasts one step: a second step with nothing queued leaves events() empty.
  events_ = std::move(queued_);
  // A moved-from vector has unspecified contents, so it is emptied explicitly before new events
  // are queued.
  queued_.clear();
  // Only the bookkeeping advances: a body at x = 0 with velocity 5 is still at 0 after step(1).
  ++steps_;
  lastDt_ = dt;
}

}  // namespace sg
