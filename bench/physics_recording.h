#pragma once
// Records every call that changes a physics world, so that a benchmark can replay one game drive
// on a bare world: the same bodies, wheels, wheel inputs, velocity changes, teleports and steps.
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/physics/physics_world.h"

namespace bench {

namespace op {
struct CreateBody {
  sg::BodyDesc desc;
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
struct Step {
  float dt;
};
}  // namespace op

using Call = std::variant<op::CreateBody, op::DestroyBody, op::SetPosition, op::SetRotation, op::SetVelocity,
                          op::SetAngularVelocity, op::SetCenterOfMass, op::SetKinematic, op::AddForce,
                          op::AddForceAtPosition, op::AddVelocityChange, op::SetShapeEnabled, op::AddWheel,
                          op::SetMotorTorque, op::SetBrakeTorque, op::SetSteerAngle, op::SetGravity, op::Step>;

// Forwards everything to a real Bullet world and writes down every call that changes it. Queries
// pass straight through: they leave the world as it is.
class RecordingPhysicsWorld : public sg::PhysicsWorld {
 public:
  RecordingPhysicsWorld() : inner_(sg::makeBulletPhysicsWorld()) {}

  // The calls so far; nothing is recorded after this (the scene's teardown is no part of the
  // drive).
  std::size_t callCount() const { return calls_.size(); }
  std::vector<Call> takeCalls() {
    recording_ = false;
    return std::move(calls_);
  }

  sg::BodyId createBody(const sg::BodyDesc& desc) override {
    const sg::BodyId id = inner_->createBody(desc);
    record(op::CreateBody{desc, id});
    return id;
  }
  void destroyBody(sg::BodyId body) override {
    record(op::DestroyBody{body});
    inner_->destroyBody(body);
  }
  bool isAlive(sg::BodyId body) const override { return inner_->isAlive(body); }

  sg::Vector3 position(sg::BodyId body) const override { return inner_->position(body); }
  sg::Quaternion rotation(sg::BodyId body) const override { return inner_->rotation(body); }
  void setPosition(sg::BodyId body, const sg::Vector3& p) override {
    record(op::SetPosition{body, p});
    inner_->setPosition(body, p);
  }
  void setRotation(sg::BodyId body, const sg::Quaternion& q) override {
    record(op::SetRotation{body, q});
    inner_->setRotation(body, q);
  }

  sg::Vector3 velocity(sg::BodyId body) const override { return inner_->velocity(body); }
  void setVelocity(sg::BodyId body, const sg::Vector3& v) override {
    record(op::SetVelocity{body, v});
    inner_->setVelocity(body, v);
  }
  sg::Vector3 angularVelocity(sg::BodyId body) const override { return inner_->angularVelocity(body); }
  void setAngularVelocity(sg::BodyId body, const sg::Vector3& w) override {
    record(op::SetAngularVelocity{body, w});
    inner_->setAngularVelocity(body, w);
  }

  sg::Vector3 centerOfMass(sg::BodyId body) const override { return inner_->centerOfMass(body); }
  void setCenterOfMass(sg::BodyId body, const sg::Vector3& p) override {
    record(op::SetCenterOfMass{body, p});
    inner_->setCenterOfMass(body, p);
  }

  bool isKinematic(sg::BodyId body) const override { return inner_->isKinematic(body); }
  void setKinematic(sg::BodyId body, bool k) override {
    record(op::SetKinematic{body, k});
    inner_->setKinematic(body, k);
  }
  float mass(sg::BodyId body) const override { return inner_->mass(body); }

  void addForce(sg::BodyId body, const sg::Vector3& f) override {
    record(op::AddForce{body, f});
    inner_->addForce(body, f);
  }
  void addForceAtPosition(sg::BodyId body, const sg::Vector3& f, const sg::Vector3& p) override {
    record(op::AddForceAtPosition{body, f, p});
    inner_->addForceAtPosition(body, f, p);
  }
  void addVelocityChange(sg::BodyId body, const sg::Vector3& dv) override {
    record(op::AddVelocityChange{body, dv});
    inner_->addVelocityChange(body, dv);
  }

  void setShapeEnabled(sg::BodyId body, std::size_t shape, bool enabled) override {
    record(op::SetShapeEnabled{body, shape, enabled});
    inner_->setShapeEnabled(body, shape, enabled);
  }
  bool isShapeEnabled(sg::BodyId body, std::size_t shape) const override { return inner_->isShapeEnabled(body, shape); }

  sg::WheelId addWheel(sg::BodyId body, const sg::WheelDesc& desc) override {
    const sg::WheelId id = inner_->addWheel(body, desc);
    record(op::AddWheel{body, desc, id});
    return id;
  }
  bool isAlive(sg::WheelId wheel) const override { return inner_->isAlive(wheel); }
  void setMotorTorque(sg::WheelId wheel, float t) override {
    record(op::SetMotorTorque{wheel, t});
    inner_->setMotorTorque(wheel, t);
  }
  void setBrakeTorque(sg::WheelId wheel, float t) override {
    record(op::SetBrakeTorque{wheel, t});
    inner_->setBrakeTorque(wheel, t);
  }
  void setSteerAngle(sg::WheelId wheel, float d) override {
    record(op::SetSteerAngle{wheel, d});
    inner_->setSteerAngle(wheel, d);
  }
  float motorTorque(sg::WheelId wheel) const override { return inner_->motorTorque(wheel); }
  float brakeTorque(sg::WheelId wheel) const override { return inner_->brakeTorque(wheel); }
  float steerAngle(sg::WheelId wheel) const override { return inner_->steerAngle(wheel); }
  bool isGrounded(sg::WheelId wheel) const override { return inner_->isGrounded(wheel); }
  std::optional<sg::WheelHit> groundHit(sg::WheelId wheel) const override { return inner_->groundHit(wheel); }
  void wheelWorldPose(sg::WheelId wheel, sg::Vector3& p, sg::Quaternion& q) const override {
    inner_->wheelWorldPose(wheel, p, q);
  }
  float radius(sg::WheelId wheel) const override { return inner_->radius(wheel); }
  float suspensionDistance(sg::WheelId wheel) const override { return inner_->suspensionDistance(wheel); }

  std::optional<sg::RayHit> raycast(const sg::Vector3& origin, const sg::Vector3& direction, float maxDistance,
                                    sg::BodyId ignore, bool hitTriggers) const override {
    return inner_->raycast(origin, direction, maxDistance, ignore, hitTriggers);
  }

  void step(float dt) override {
    record(op::Step{dt});
    inner_->step(dt);
  }
  const std::vector<sg::PhysicsEvent>& events() const override { return inner_->events(); }

  sg::Vector3 gravity() const override { return inner_->gravity(); }
  void setGravity(const sg::Vector3& g) override {
    record(op::SetGravity{g});
    inner_->setGravity(g);
  }

 private:
  void record(Call call) {
    if (recording_) calls_.push_back(std::move(call));
  }

  std::unique_ptr<sg::PhysicsWorld> inner_;
  std::vector<Call> calls_;
  bool recording_ = true;
};

// Plays recorded calls on another world. The ids are the recorded ones: a fresh world hands out
// the same ids for the same calls, which the setup run checks (`ok` turns false otherwise).
struct Replayer {
  sg::PhysicsWorld& w;
  bool ok = true;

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

inline void replay(sg::PhysicsWorld& w, const std::vector<Call>& calls, std::size_t from, std::size_t to,
                   bool* ok = nullptr) {
  Replayer r{w};
  for (std::size_t k = from; k < to; ++k) std::visit(r, calls[k]);
  if (ok) *ok = r.ok;
}

}  // namespace bench
