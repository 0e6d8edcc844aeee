/*
 * Stands in for a physics engine by keeping bodies and wheels in id slots and answering the base
 * class from stored values. Data comes in two ways: the raw operations write poses, velocities and
 * recorded forces, while the public setters script contacts, wheel poses, the ray answer and
 * queued events. Stepping hands over the queue and counts, but moves no body. The public setters
 * ignore an id that is not found, whereas the raw operations dereference the lookup at once and so
 * need a live id.
 */
#include "platform/physics_scripted/scripted_world.h"

#include <utility>

namespace sg {

struct ScriptedPhysicsWorld::Body {
  BodyDesc desc;
  BodyState state;
  // Zero for a static body, whatever its description says.
  float mass = 0.0f;
  Vector3 position;
  Quaternion rotation;
  Vector3 velocity;
  Vector3 angularVelocity;
  Vector3 centerOfMass;
  // One flag per entry of desc.shapes, at the same index.
  std::vector<bool> shapeEnabled;
  // Lets rawDestroyBody remove the wheels together with their body.
  std::vector<WheelId> wheels;
};

// Derives from WheelState so that wheelState() can hand out the stored object itself; desc and
// steerAngle used below come from that base.
struct ScriptedPhysicsWorld::Wheel : WheelState {
  BodyId body;
  bool grounded = false;
  std::optional<WheelHit> hit;
  // Once true it stays true: from then on the pose no longer follows the body or the steer angle.
  bool hasPose = false;
  Vector3 posePosition;
  Quaternion poseRotation;
};

// Defined here because Body and Wheel are complete only in this file, and destroying the owned
// objects needs complete types.
ScriptedPhysicsWorld::ScriptedPhysicsWorld() = default;
ScriptedPhysicsWorld::~ScriptedPhysicsWorld() = default;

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

void ScriptedPhysicsWorld::setRaycastResult(std::optional<RayHit> hit) { rayResult_ = std::move(hit); }

void ScriptedPhysicsWorld::queueEvent(PhysicsEvent event) { queued_.push_back(std::move(event)); }

// The pointer leads into the stored body, so it must not be used after that body is destroyed.
const BodyDesc* ScriptedPhysicsWorld::bodyDesc(BodyId body) const {
  const Body* b = bodies_.find(body);
  return b ? &b->desc : nullptr;
}

const WheelDesc* ScriptedPhysicsWorld::wheelDesc(WheelId wheel) const {
  const Wheel* w = wheels_.find(wheel);
  return w ? &w->desc : nullptr;
}

const BodyState* ScriptedPhysicsWorld::bodyState(BodyId body) const {
  const Body* b = bodies_.find(body);
  return b ? &b->state : nullptr;
}

BodyId ScriptedPhysicsWorld::rawCreateBody(const BodyDesc& desc) {
  auto b = std::make_unique<Body>();
  b->desc = desc;
  b->state = {desc.type, desc.type == BodyDesc::Type::Kinematic, desc.shapes.size()};
  // With desc.mass 5, a static body reports 0, while a kinematic one still reports 5.
  b->mass = desc.type == BodyDesc::Type::Static ? 0.0f : desc.mass;
  b->position = desc.position;
  b->rotation = desc.rotation;
  b->shapeEnabled.assign(desc.shapes.size(), true);
  return bodies_.insert(std::move(b));
}

void ScriptedPhysicsWorld::rawDestroyBody(BodyId body) {
  // Taking ownership first keeps the wheel list alive for the loop; the body itself is freed on
  // return.
  std::unique_ptr<Body> b = bodies_.remove(body);
  for (WheelId w : b->wheels) wheels_.remove(w);
}

Vector3 ScriptedPhysicsWorld::rawPosition(BodyId body) const { return bodies_.find(body)->position; }
Quaternion ScriptedPhysicsWorld::rawRotation(BodyId body) const { return bodies_.find(body)->rotation; }
void ScriptedPhysicsWorld::rawSetPosition(BodyId body, const Vector3& p) { bodies_.find(body)->position = p; }
void ScriptedPhysicsWorld::rawSetRotation(BodyId body, const Quaternion& q) { bodies_.find(body)->rotation = q; }
Vector3 ScriptedPhysicsWorld::rawVelocity(BodyId body) const { return bodies_.find(body)->velocity; }
void ScriptedPhysicsWorld::rawSetVelocity(BodyId body, const Vector3& v) { bodies_.find(body)->velocity = v; }
Vector3 ScriptedPhysicsWorld::rawAngularVelocity(BodyId body) const { return bodies_.find(body)->angularVelocity; }

void ScriptedPhysicsWorld::rawSetAngularVelocity(BodyId body, const Vector3& w) {
  bodies_.find(body)->angularVelocity = w;
}

Vector3 ScriptedPhysicsWorld::rawCenterOfMass(BodyId body) const { return bodies_.find(body)->centerOfMass; }

void ScriptedPhysicsWorld::rawSetCenterOfMass(BodyId body, const Vector3& p) { bodies_.find(body)->centerOfMass = p; }

void ScriptedPhysicsWorld::rawSetKinematic(BodyId body, bool kinematic) {
  // Like the real world: a body stops when it changes and starts again from rest.
  Body* b = bodies_.find(body);
  // desc.type keeps what the body was created with; only this flag follows the change.
  b->state.kinematic = kinematic;
  b->velocity = {};
  b->angularVelocity = {};
}

float ScriptedPhysicsWorld::rawMass(BodyId body) const { return bodies_.find(body)->mass; }

void ScriptedPhysicsWorld::rawAddForce(BodyId body, const Vector3& force) {
  // No position marks a force given without a point. Velocity is untouched, and the record stays
  // until clearAppliedForces(), across steps too.
  forces_.push_back({body, force, std::nullopt});
}

void ScriptedPhysicsWorld::rawAddForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) {
  forces_.push_back({body, force, worldPoint});
}

// Unlike a force, this takes effect at once and ignores mass: velocity (1,0,0) plus dv (0,2,0)
// reads back as (1,2,0).
void ScriptedPhysicsWorld::rawAddVelocityChange(BodyId body, const Vector3& dv) { bodies_.find(body)->velocity += dv; }

void ScriptedPhysicsWorld::rawSetShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) {
  // The index is not checked here; it must be below the number of shapes in the description.
  bodies_.find(body)->shapeEnabled[shapeIndex] = enabled;
}

bool ScriptedPhysicsWorld::rawIsShapeEnabled(BodyId body, std::size_t shapeIndex) const {
  return bodies_.find(body)->shapeEnabled[shapeIndex];
}

WheelState* ScriptedPhysicsWorld::wheelState(WheelId wheel) const { return wheels_.find(wheel); }

WheelId ScriptedPhysicsWorld::rawAddWheel(BodyId body, const WheelDesc& desc) {
  auto w = std::make_unique<Wheel>();
  w->body = body;
  w->desc = desc;
  const WheelId id = wheels_.insert(std::move(w));
  // The link is kept on both sides: the wheel needs its body for the default pose, the body needs
  // the id for its destruction.
  bodies_.find(body)->wheels.push_back(id);
  return id;
}

bool ScriptedPhysicsWorld::rawIsGrounded(WheelId wheel) const { return wheels_.find(wheel)->grounded; }
std::optional<WheelHit> ScriptedPhysicsWorld::rawGroundHit(WheelId wheel) const { return wheels_.find(wheel)->hit; }

void ScriptedPhysicsWorld::rawWheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const {
  const Wheel* w = wheels_.find(wheel);
  if (w->hasPose) {
    position = w->posePosition;
    rotation = w->poseRotation;
    return;
  }
  const Body* b = bodies_.find(w->body);  // alive: a body's wheels go with it
  // A body at (10,0,0) without rotation and a wheel at local (1,0,2) give (11,0,2).
  position = b->position + b->rotation * w->desc.localPosition;
  // The steer turn is the right-hand factor, so it is about the body's own up axis, even when the
  // body is tilted.
  rotation = b->rotation * Quaternion::angleAxis(w->steerAngle, Vector3::up());
}

std::optional<RayHit> ScriptedPhysicsWorld::rawRaycast(const Vector3& origin, const Vector3& direction,
                                                       float maxDistance, BodyId ignore, bool hitTriggers) const {
  // The arguments are recorded but do not filter the answer: ignore, maxDistance and hitTriggers
  // have no effect on it. rays_ is mutable because this method is const.
  rays_.push_back({origin, direction, maxDistance, ignore, hitTriggers});
  return rayResult_;
}

void ScriptedPhysicsWorld::rawStep(float dt, std::vector<PhysicsEvent>& events) {
  // Appends in queue order after whatever the caller's vector already holds.
  events.insert(events.end(), std::make_move_iterator(queued_.begin()), std::make_move_iterator(queued_.end()));
  // The moved-from events must go, or the next step would deliver them again.
  queued_.clear();
  ++steps_;
  lastDt_ = dt;
}

}  // namespace sg
