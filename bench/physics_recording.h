/*
 * Captures a stream of physics operations from a running world and plays it back on another.
 * RecordingPhysicsWorld implements the raw half of the PhysicsWorld interface: it forwards to an
 * inner Bullet world, appends a Call for each change, and mirrors body and wheel state for the
 * base class to look up. The Calls form one ordered list in which later entries name ids that
 * earlier creations returned. Replayer turns each Call back into the matching public method, so
 * playback has to start with the creations, on a fresh world, and keep the recorded order.
 */
#pragma once
// Records every call that changes a physics world, so that a benchmark can replay one game drive
// on a bare world: the same bodies, wheels, wheel inputs, velocity changes, teleports and steps.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"

namespace bench {

namespace op {
// The operations hold their arguments by value, so a Call outlives the references it was recorded
// from. A new operation needs three pieces: a struct here, an entry in the Call variant and an
// overload in Replayer, without which std::visit does not compile.
struct CreateBody {
  sg::BodyDesc desc;
  // The id the recording world handed out; playback compares its own id with it, since later
  // operations refer to the body by this value.
  sg::BodyId result;
};
struct DestroyBody {
  sg::BodyId body;
};
struct SetPosition {
  sg::BodyId body;
  sg::Vector3 position;
};
struct SetRotation {
  sg::BodyId body;
  sg::Quaternion rotation;
};
struct SetVelocity {
  sg::BodyId body;
  sg::Vector3 velocity;
};
struct SetAngularVelocity {
  sg::BodyId body;
  sg::Vector3 velocity;
};
struct SetCenterOfMass {
  sg::BodyId body;
  sg::Vector3 point;
};
struct SetKinematic {
  sg::BodyId body;
  bool kinematic;
};
struct AddForce {
  sg::BodyId body;
  sg::Vector3 force;
};
struct AddForceAtPosition {
  sg::BodyId body;
  sg::Vector3 force;
  sg::Vector3 point;
};
struct AddVelocityChange {
  sg::BodyId body;
  sg::Vector3 delta;
};
struct SetShapeEnabled {
  sg::BodyId body;
  std::size_t shape;
  bool enabled;
};
// There is no operation for removing a wheel: wheels go with their body, in the recording as in
// playback.
struct AddWheel {
  sg::BodyId body;
  sg::WheelDesc desc;
  sg::WheelId result;
};
struct SetMotorTorque {
  sg::WheelId wheel;
  float torque;
};
struct SetBrakeTorque {
  sg::WheelId wheel;
  float torque;
};
struct SetSteerAngle {
  sg::WheelId wheel;
  float degrees;
};
struct SetGravity {
  sg::Vector3 gravity;
};
// Marks where time advances. Operations between two Steps take effect in the later one, so their
// place relative to it matters.
struct Step {
  float dt;
};
}  // namespace op

using Call = std::variant<op::CreateBody, op::DestroyBody, op::SetPosition, op::SetRotation, op::SetVelocity,
                          op::SetAngularVelocity, op::SetCenterOfMass, op::SetKinematic, op::AddForce,
                          op::AddForceAtPosition, op::AddVelocityChange, op::SetShapeEnabled, op::AddWheel,
                          op::SetMotorTorque, op::SetBrakeTorque, op::SetSteerAngle, op::SetGravity, op::Step>;

// A backend that forwards its raw operations to a real Bullet world and writes down every call
// that changes it. The shared rules run above it, so what it records is what reached the world.
// Queries pass straight through: they leave the world as it is.
class RecordingPhysicsWorld : public sg::PhysicsWorld {
 public:
  RecordingPhysicsWorld() : inner_(sg::makeBulletPhysicsWorld()) {}

  // The calls so far; nothing is recorded after this (the scene's teardown is no part of the
  // drive).
  std::size_t callCount() const { return calls_.size(); }
  // Hands the list over and leaves this object's own empty, so callCount() is 0 afterwards and a
  // second call returns nothing. Positions in the list that are wanted for splitting a replay have
  // to be read from callCount() before this.
  std::vector<Call> takeCalls() {
    recording_ = false;
    return std::move(calls_);
  }

 private:
  // Packs an id into one map key, generation in the high 32 bits and index in the low: index 5 of
  // generation 2 becomes 0x0000000200000005. With the generation included, an id whose index is
  // used again does not find the old entry.
  static uint64_t key(sg::BodyId b) { return (static_cast<uint64_t>(b.generation) << 32) | b.index; }
  static uint64_t key(sg::WheelId w) { return (static_cast<uint64_t>(w.generation) << 32) | w.index; }

  // Null for a body that was not created here or is already destroyed. The pointer goes into the
  // map, where it survives later insertions but not the erasing of that body.
  const sg::BodyState* bodyState(sg::BodyId body) const override {
    auto it = states_.find(key(body));
    return it == states_.end() ? nullptr : &it->second;
  }
  // The wheel's description and inputs as they reached the inner world, which has its own.
  sg::WheelState* wheelState(sg::WheelId wheel) const override {
    auto it = wheels_.find(key(wheel));
    return it == wheels_.end() ? nullptr : &it->second;
  }

  // The inner world goes first here, unlike in the setters, because the id it returns is part of
  // the record.
  sg::BodyId rawCreateBody(const sg::BodyDesc& desc) override {
    const sg::BodyId id = inner_->createBody(desc);
    // A body starts out kinematic exactly when its description says so; rawSetKinematic keeps the
    // flag current from then on.
    states_[key(id)] = sg::BodyState{desc.type, desc.type == sg::BodyDesc::Type::Kinematic, desc.shapes.size()};
    record(op::CreateBody{desc, id});
    return id;
  }
  void rawDestroyBody(sg::BodyId body) override {
    record(op::DestroyBody{body});
    states_.erase(key(body));
    inner_->destroyBody(body);
    // This must follow destroyBody, as it asks the inner world which wheels are still alive. The
    // key is unpacked in the reverse of key(): the cast keeps the low half, the index, and the
    // shift brings down the generation, so 0x0000000200000005 gives {5, 2} again.
    std::erase_if(wheels_, [&](const auto& w) {  // its wheels went with it
      return !inner_->isAlive(sg::WheelId{static_cast<uint32_t>(w.first), static_cast<uint32_t>(w.first >> 32)});
    });
  }
  sg::Vector3 rawPosition(sg::BodyId body) const override { return inner_->position(body); }
  sg::Quaternion rawRotation(sg::BodyId body) const override { return inner_->rotation(body); }
  void rawSetPosition(sg::BodyId body, const sg::Vector3& p) override {
    record(op::SetPosition{body, p});
    inner_->setPosition(body, p);
  }
  void rawSetRotation(sg::BodyId body, const sg::Quaternion& q) override {
    record(op::SetRotation{body, q});
    inner_->setRotation(body, q);
  }
  sg::Vector3 rawVelocity(sg::BodyId body) const override { return inner_->velocity(body); }
  void rawSetVelocity(sg::BodyId body, const sg::Vector3& v) override {
    record(op::SetVelocity{body, v});
    inner_->setVelocity(body, v);
  }
  sg::Vector3 rawAngularVelocity(sg::BodyId body) const override { return inner_->angularVelocity(body); }
  void rawSetAngularVelocity(sg::BodyId body, const sg::Vector3& w) override {
    record(op::SetAngularVelocity{body, w});
    inner_->setAngularVelocity(body, w);
  }
  sg::Vector3 rawCenterOfMass(sg::BodyId body) const override { return inner_->centerOfMass(body); }
  void rawSetCenterOfMass(sg::BodyId body, const sg::Vector3& p) override {
    record(op::SetCenterOfMass{body, p});
    inner_->setCenterOfMass(body, p);
  }
  void rawSetKinematic(sg::BodyId body, bool k) override {
    record(op::SetKinematic{body, k});
    // The mirrored flag changes together with the inner world's, so that bodyState() does not go
    // on reporting the value from creation.
    states_[key(body)].kinematic = k;
    inner_->setKinematic(body, k);
  }
  float rawMass(sg::BodyId body) const override { return inner_->mass(body); }
  void rawAddForce(sg::BodyId body, const sg::Vector3& f) override {
    record(op::AddForce{body, f});
    inner_->addForce(body, f);
  }
  void rawAddForceAtPosition(sg::BodyId body, const sg::Vector3& f, const sg::Vector3& p) override {
    record(op::AddForceAtPosition{body, f, p});
    inner_->addForceAtPosition(body, f, p);
  }
  void rawAddVelocityChange(sg::BodyId body, const sg::Vector3& dv) override {
    record(op::AddVelocityChange{body, dv});
    inner_->addVelocityChange(body, dv);
  }
  void rawSetShapeEnabled(sg::BodyId body, std::size_t shape, bool enabled) override {
    record(op::SetShapeEnabled{body, shape, enabled});
    inner_->setShapeEnabled(body, shape, enabled);
  }
  bool rawIsShapeEnabled(sg::BodyId body, std::size_t shape) const override {
    return inner_->isShapeEnabled(body, shape);
  }
  sg::WheelId rawAddWheel(sg::BodyId body, const sg::WheelDesc& desc) override {
    const sg::WheelId id = inner_->addWheel(body, desc);
    // Creates the wheel's entry with its inputs at their defaults; from here wheelState() finds
    // it.
    wheels_[key(id)].desc = desc;
    record(op::AddWheel{body, desc, id});
    return id;
  }
  void rawSetMotorTorque(sg::WheelId wheel, float t) override {
    record(op::SetMotorTorque{wheel, t});
    // The qualified name runs the base class's version instead of coming back to this override.
    // Brake and steer do the same, so an input goes to three places: the call list, the base class
    // and the inner world.
    PhysicsWheels::rawSetMotorTorque(wheel, t);
    inner_->setMotorTorque(wheel, t);
  }
  void rawSetBrakeTorque(sg::WheelId wheel, float t) override {
    record(op::SetBrakeTorque{wheel, t});
    PhysicsWheels::rawSetBrakeTorque(wheel, t);
    inner_->setBrakeTorque(wheel, t);
  }
  void rawSetSteerAngle(sg::WheelId wheel, float d) override {
    record(op::SetSteerAngle{wheel, d});
    PhysicsWheels::rawSetSteerAngle(wheel, d);
    inner_->setSteerAngle(wheel, d);
  }
  bool rawIsGrounded(sg::WheelId wheel) const override { return inner_->isGrounded(wheel); }
  std::optional<sg::WheelHit> rawGroundHit(sg::WheelId wheel) const override { return inner_->groundHit(wheel); }
  void rawWheelWorldPose(sg::WheelId wheel, sg::Vector3& p, sg::Quaternion& q) const override {
    inner_->wheelWorldPose(wheel, p, q);
  }
  std::optional<sg::RayHit> rawRaycast(const sg::Vector3& origin, const sg::Vector3& direction, float maxDistance,
                                       sg::BodyId ignore, bool hitTriggers) const override {
    return inner_->raycast(origin, direction, maxDistance, ignore, hitTriggers);
  }
  bool rawRaycastAny(const sg::Vector3& origin, const sg::Vector3& direction, float maxDistance, sg::BodyId ignore,
                     bool hitTriggers) const override {
    return inner_->raycastAny(origin, direction, maxDistance, ignore, hitTriggers);
  }
  void rawStep(float dt, std::vector<sg::PhysicsEvent>& events) override {
    record(op::Step{dt});
    inner_->step(dt);
    // Read after the step, whose events these are, and appended, so anything the caller already
    // has in the list stays.
    events.insert(events.end(), inner_->events().begin(), inner_->events().end());
  }
  void rawSetGravity(const sg::Vector3& g) override {
    record(op::SetGravity{g});
    inner_->setGravity(g);
  }

  // Does nothing once takeCalls() has run, while the forwarding around it goes on: the world stays
  // usable through teardown.
  void record(Call call) {
    if (recording_) calls_.push_back(std::move(call));
  }

  std::unique_ptr<sg::PhysicsWorld> inner_;
  std::unordered_map<uint64_t, sg::BodyState> states_;
  // Mutable because wheelState() is const yet returns a pointer through which the entry can be
  // changed.
  mutable std::unordered_map<uint64_t, sg::WheelState> wheels_;
  std::vector<Call> calls_;
  bool recording_ = true;
};

// Plays recorded calls on another world. The ids are the recorded ones: a fresh world hands out
// the same ids for the same calls, which the setup run checks (`ok` turns false otherwise).
struct Replayer {
  sg::PhysicsWorld& w;
  // Starts true and, once false, stays false for the rest of the run.
  bool ok = true;

  // The creation stands to the left of &&, so it runs even after an earlier mismatch. With the
  // operands swapped, a false `ok` would skip it, and the bodies after that would be missing.
  void operator()(const op::CreateBody& c) { ok = (w.createBody(c.desc) == c.result) && ok; }
  void operator()(const op::DestroyBody& c) { w.destroyBody(c.body); }
  void operator()(const op::SetPosition& c) { w.setPosition(c.body, c.position); }
  void operator()(const op::SetRotation& c) { w.setRotation(c.body, c.rotation); }
  void operator()(const op::SetVelocity& c) { w.setVelocity(c.body, c.velocity); }
  void operator()(const op::SetAngularVelocity& c) { w.setAngularVelocity(c.body, c.velocity); }
  void operator()(const op::SetCenterOfMass& c) { w.setCenterOfMass(c.body, c.point); }
  void operator()(const op::SetKinematic& c) { w.setKinematic(c.body, c.kinematic); }
  void operator()(const op::AddForce& c) { w.addForce(c.body, c.force); }
  void operator()(const op::AddForceAtPosition& c) { w.addForceAtPosition(c.body, c.force, c.point); }
  void operator()(const op::AddVelocityChange& c) { w.addVelocityChange(c.body, c.delta); }
  void operator()(const op::SetShapeEnabled& c) { w.setShapeEnabled(c.body, c.shape, c.enabled); }
  void operator()(const op::AddWheel& c) { ok = (w.addWheel(c.body, c.desc) == c.result) && ok; }
  void operator()(const op::SetMotorTorque& c) { w.setMotorTorque(c.wheel, c.torque); }
  void operator()(const op::SetBrakeTorque& c) { w.setBrakeTorque(c.wheel, c.torque); }
  void operator()(const op::SetSteerAngle& c) { w.setSteerAngle(c.wheel, c.degrees); }
  void operator()(const op::SetGravity& c) { w.setGravity(c.gravity); }
  void operator()(const op::Step& c) { w.step(c.dt); }
};

// Plays the half-open range [from, to), so a list can be split at n as 0..n for the setup and
// n..size() for the part to be timed, on the same world and in that order. `to` must not exceed
// calls.size(), as the index is not checked.
inline void replay(sg::PhysicsWorld& w, const std::vector<Call>& calls, std::size_t from, std::size_t to,
                   bool* ok = nullptr) {
  Replayer r{w};
  // The visitor is passed as a named object, so a mismatch in one call is still known after the
  // last.
  for (std::size_t k = from; k < to; ++k) std::visit(r, calls[k]);
  // Overwrites the caller's flag with the result of this range alone; a caller that plays several
  // ranges has to combine them itself.
  if (ok) *ok = r.ok;
}

}  // namespace bench
