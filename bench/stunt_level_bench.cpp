// What the game's components cost on top of the physics in a real drive: ten seconds of Level1 at
// 60 fps with the autopilot at the wheel (car on Bullet with all its components, HUD, cameras),
// against Bullet alone stepping the very same world with the very same inputs.
//
// The baseline is recorded, not rebuilt by hand: one reference drive runs with a decorator
// between the physics system and the Bullet world that writes down every call that changes the
// world (bodies, wheels, wheel inputs, velocity changes, teleports, steps). The bare benchmark
// replays that list on a fresh Bullet world, and its setup checks that the replayed car ends
// where the recorded one did, so both figures measure one and the same simulation.
//
// A third benchmark steps the same recorded world on stock Bullet alone: Bullet's own raycast
// vehicle and default vehicle ray caster, the same wheel inputs, no components.
//
// Counters, from the median run of each benchmark (the machine is shared):
//   vs_stock             full / stock Bullet; goal <= 1.0 (our wheel rays are cheaper than Bullet's)
//   vs_bare              full / bare (our world without the game)
//   overhead_pct         full / bare - 1, in percent
//   frames_overhead_pct  the same with the autopilot's own time left out (it plays the player)
//   autopilot_pct        the autopilot's share of the full drive
//   ms_per_frame         wall time per 1/60 s frame; budget_pct is that against 16.67 ms, goal < 1
//   x_realtime           simulated seconds per wall second; goal >= 100
//   end_gap_m            how far the replayed car ended from the recorded one (must be ~0)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "app/autopilot.h"
#include "app/host.h"
#include "platform/math/math_util.h"
#include "platform/physics/bullet_shapes.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "stunt/car.h"

namespace {

constexpr int kFrames = 600;
constexpr double kFps = 60.0;
constexpr double kSimulatedSeconds = kFrames / kFps;
constexpr double kFrameBudgetMs = 1000.0 / kFps;
// The replayed car must end this close to the recorded one (Bullet is repeatable, so any gap
// means the replay left something out).
constexpr float kEndTolerance = 0.03f;
// A drive that covers less than this did not really drive: the figures would mean nothing.
constexpr float kMinDistance = 20.0f;

using Clock = std::chrono::steady_clock;

// ---- the recorded calls ---------------------------------------------------------------------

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

// A backend that forwards its raw operations to a real Bullet world and writes down every call
// that changes it. The shared rules run above it, so what it records is what reached the world.
// Queries pass straight through: they leave the world as it is.
class RecordingPhysicsWorld : public sg::PhysicsWorld {
 public:
  RecordingPhysicsWorld() : inner_(sg::makeBulletPhysicsWorld()) {}

  // The calls so far; nothing is recorded after this (the scene's teardown is no part of the
  // drive).
  std::vector<Call> takeCalls() {
    recording_ = false;
    return std::move(calls_);
  }

 private:
  static uint64_t key(sg::BodyId b) { return (static_cast<uint64_t>(b.generation) << 32) | b.index; }

  const BodyState* bodyState(sg::BodyId body) const override {
    auto it = states_.find(key(body));
    return it == states_.end() ? nullptr : &it->second;
  }
  bool wheelAlive(sg::WheelId wheel) const override { return inner_->isAlive(wheel); }

  sg::BodyId rawCreateBody(const sg::BodyDesc& desc) override {
    const sg::BodyId id = inner_->createBody(desc);
    states_[key(id)] = BodyState{desc.type, desc.type == sg::BodyDesc::Type::Kinematic, desc.shapes.size()};
    record(op::CreateBody{desc, id});
    return id;
  }
  void rawDestroyBody(sg::BodyId body) override {
    record(op::DestroyBody{body});
    states_.erase(key(body));
    inner_->destroyBody(body);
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
    record(op::AddWheel{body, desc, id});
    return id;
  }
  void rawSetMotorTorque(sg::WheelId wheel, float t) override {
    record(op::SetMotorTorque{wheel, t});
    inner_->setMotorTorque(wheel, t);
  }
  void rawSetBrakeTorque(sg::WheelId wheel, float t) override {
    record(op::SetBrakeTorque{wheel, t});
    inner_->setBrakeTorque(wheel, t);
  }
  void rawSetSteerAngle(sg::WheelId wheel, float d) override {
    record(op::SetSteerAngle{wheel, d});
    inner_->setSteerAngle(wheel, d);
  }
  float rawMotorTorque(sg::WheelId wheel) const override { return inner_->motorTorque(wheel); }
  float rawBrakeTorque(sg::WheelId wheel) const override { return inner_->brakeTorque(wheel); }
  float rawSteerAngle(sg::WheelId wheel) const override { return inner_->steerAngle(wheel); }
  bool rawIsGrounded(sg::WheelId wheel) const override { return inner_->isGrounded(wheel); }
  std::optional<sg::WheelHit> rawGroundHit(sg::WheelId wheel) const override { return inner_->groundHit(wheel); }
  void rawWheelWorldPose(sg::WheelId wheel, sg::Vector3& p, sg::Quaternion& q) const override {
    inner_->wheelWorldPose(wheel, p, q);
  }
  float rawRadius(sg::WheelId wheel) const override { return inner_->radius(wheel); }
  float rawSuspensionDistance(sg::WheelId wheel) const override { return inner_->suspensionDistance(wheel); }
  std::optional<sg::RayHit> rawRaycast(const sg::Vector3& origin, const sg::Vector3& direction, float maxDistance,
                                       sg::BodyId ignore, bool hitTriggers) const override {
    return inner_->raycast(origin, direction, maxDistance, ignore, hitTriggers);
  }
  void rawStep(float dt, std::vector<sg::PhysicsEvent>& events) override {
    record(op::Step{dt});
    inner_->step(dt);
    events.insert(events.end(), inner_->events().begin(), inner_->events().end());
  }
  sg::Vector3 rawGravity() const override { return inner_->gravity(); }
  void rawSetGravity(const sg::Vector3& g) override {
    record(op::SetGravity{g});
    inner_->setGravity(g);
  }

  void record(Call call) {
    if (recording_) calls_.push_back(std::move(call));
  }

  std::unique_ptr<sg::PhysicsWorld> inner_;
  std::unordered_map<uint64_t, BodyState> states_;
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

void replay(sg::PhysicsWorld& w, const std::vector<Call>& calls, std::size_t from, std::size_t to, bool* ok = nullptr) {
  Replayer r{w};
  for (std::size_t k = from; k < to; ++k) std::visit(r, calls[k]);
  if (ok) *ok = r.ok;
}

// ---- the same world on stock Bullet ----------------------------------------------------------

// The recorded world built and stepped the way a Bullet program would do it alone: rigid bodies
// and fixed collision objects in one btDiscreteDynamicsWorld, triggers as objects without contact
// response, and the car on Bullet's own btRaycastVehicle with its btDefaultVehicleRaycaster, fed
// the same wheel inputs (engine force and brake as torque / radius, steering in radians). Bullet's
// tyre model is not ours, so the car takes its own line: the figure is what stock Bullet costs
// for this world and these inputs, not a replay of the drive.
class StockBulletWorld {
 public:
  StockBulletWorld() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
  }
  ~StockBulletWorld() {
    for (auto& [key, b] : bodies_) remove(b);
  }

  void operator()(const op::CreateBody& c) { create(c.desc, c.result); }
  void operator()(const op::DestroyBody& c) {
    if (auto it = bodies_.find(key(c.body)); it != bodies_.end()) {
      remove(it->second);
      bodies_.erase(it);
    }
  }
  void operator()(const op::SetPosition& c) {
    if (Body* b = find(c.body)) {
      btTransform t = frame(*b);
      t.setOrigin(toBt(c.position));
      place(*b, t);
    }
  }
  void operator()(const op::SetRotation& c) {
    if (Body* b = find(c.body)) {
      btTransform t = frame(*b);
      t.setRotation(toBt(c.rotation));
      place(*b, t);
    }
  }
  void operator()(const op::SetVelocity& c) {
    if (Body* b = find(c.body); b && b->rigid) b->rigid->setLinearVelocity(toBt(c.velocity)), b->rigid->activate(true);
  }
  void operator()(const op::SetAngularVelocity& c) {
    if (Body* b = find(c.body); b && b->rigid) b->rigid->setAngularVelocity(toBt(c.velocity)), b->rigid->activate(true);
  }
  void operator()(const op::SetCenterOfMass& c) {
    Body* b = find(c.body);
    if (b == nullptr || !b->rigid) return;
    const btTransform t = frame(*b);
    b->com = toBt(c.point);
    for (int i = 0; i < b->compound->getNumChildShapes(); ++i)
      b->compound->updateChildTransform(i, offset(-b->com) * b->locals[static_cast<std::size_t>(i)], true);
    if (b->vehicle)
      for (int i = 0; i < b->vehicle->getNumWheels(); ++i)
        b->vehicle->getWheelInfo(i).m_chassisConnectionPointCS = b->wheelTops[static_cast<std::size_t>(i)] - b->com;
    place(*b, t);
  }
  void operator()(const op::SetKinematic& c) {
    Body* b = find(c.body);
    if (b == nullptr || !b->rigid) return;
    btRigidBody& r = *b->rigid;
    world_.removeRigidBody(&r);
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    if (c.kinematic) {
      r.setMassProps(0, btVector3(0, 0, 0));
      r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      r.setActivationState(DISABLE_DEACTIVATION);
    } else {
      r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      r.setMassProps(b->mass, b->inertia);
      r.forceActivationState(ACTIVE_TAG);
    }
    r.updateInertiaTensor();
    world_.addRigidBody(&r);
  }
  void operator()(const op::AddForce& c) {
    if (Body* b = find(c.body); b && b->rigid) b->rigid->applyCentralForce(toBt(c.force));
  }
  void operator()(const op::AddForceAtPosition& c) {
    if (Body* b = find(c.body); b && b->rigid)
      b->rigid->applyForce(toBt(c.force), toBt(c.point) - b->rigid->getCenterOfMassPosition());
  }
  void operator()(const op::AddVelocityChange& c) {
    if (Body* b = find(c.body); b && b->rigid)
      b->rigid->setLinearVelocity(b->rigid->getLinearVelocity() + toBt(c.delta));
  }
  void operator()(const op::SetShapeEnabled&) {}  // the drive switches no collider
  void operator()(const op::AddWheel& c) {
    Body* b = find(c.body);
    if (b == nullptr || !b->rigid) return;
    if (!b->vehicle) {
      b->raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world_);
      b->vehicle =
          std::make_unique<btRaycastVehicle>(btRaycastVehicle::btVehicleTuning(), b->rigid.get(), b->raycaster.get());
      b->vehicle->setCoordinateSystem(0, 1, 2);
      b->rigid->setActivationState(DISABLE_DEACTIVATION);
      world_.addAction(b->vehicle.get());
    }
    const sg::WheelDesc& d = c.desc;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = d.suspensionSpring / b->mass;
    tuning.m_suspensionCompression = d.suspensionDamper / b->mass;
    tuning.m_suspensionDamping = d.suspensionDamper / b->mass;
    tuning.m_maxSuspensionTravelCm = d.suspensionDistance * 100;
    b->vehicle->addWheel(toBt(d.localPosition) - b->com, btVector3(0, -1, 0), btVector3(-1, 0, 0), d.suspensionDistance,
                         d.radius, tuning, false);
    b->wheelTops.push_back(toBt(d.localPosition));
    wheels_[key(c.result)] = {b, b->vehicle->getNumWheels() - 1, d.radius};
  }
  void operator()(const op::SetMotorTorque& c) {
    if (const Wheel* w = wheel(c.wheel)) w->body->vehicle->applyEngineForce(c.torque / w->radius, w->index);
  }
  void operator()(const op::SetBrakeTorque& c) {
    if (const Wheel* w = wheel(c.wheel)) w->body->vehicle->setBrake(c.torque / w->radius, w->index);
  }
  void operator()(const op::SetSteerAngle& c) {
    if (const Wheel* w = wheel(c.wheel)) w->body->vehicle->setSteeringValue(c.degrees * sg::kDeg2Rad, w->index);
  }
  void operator()(const op::SetGravity& c) { world_.setGravity(toBt(c.gravity)); }
  void operator()(const op::Step& c) { world_.stepSimulation(c.dt, 0, c.dt); }

  btVector3 positionOf(sg::BodyId id) {
    Body* b = find(id);
    return b ? frame(*b).getOrigin() : btVector3(0, 0, 0);
  }

 private:
  struct Body {
    float mass = 0;
    btVector3 inertia{0, 0, 0};
    btVector3 com{0, 0, 0};
    btTransform pose = btTransform::getIdentity();  // fixed bodies
    std::vector<btTransform> locals;                // compound children, in the body frame
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<std::pair<std::unique_ptr<btCollisionObject>, btTransform>> objects;  // fixed colliders, triggers
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<btVector3> wheelTops;
  };
  struct Wheel {
    Body* body;
    int index;
    float radius;
  };
  static uint64_t key(sg::BodyId b) { return (static_cast<uint64_t>(b.generation) << 32) | b.index; }
  static uint64_t key(sg::WheelId w) { return (static_cast<uint64_t>(w.generation) << 32) | w.index; }
  static btVector3 toBt(const sg::Vector3& v) { return {v.x, v.y, v.z}; }
  static btQuaternion toBt(const sg::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w).normalized(); }
  static btTransform offset(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }
  Body* find(sg::BodyId id) {
    auto it = bodies_.find(key(id));
    return it == bodies_.end() ? nullptr : &it->second;
  }
  const Wheel* wheel(sg::WheelId id) const {
    auto it = wheels_.find(key(id));
    return it == wheels_.end() ? nullptr : &it->second;
  }
  btTransform frame(const Body& b) const { return b.rigid ? b.rigid->getWorldTransform() * offset(-b.com) : b.pose; }
  void place(Body& b, const btTransform& t) {
    if (b.rigid) {
      b.rigid->setWorldTransform(t * offset(b.com));
      b.rigid->setInterpolationWorldTransform(t * offset(b.com));
      b.rigid->activate(true);
    } else {
      b.pose = t;
    }
    for (auto& [o, local] : b.objects) o->setWorldTransform(frame(b) * local);
  }

  void create(const sg::BodyDesc& d, sg::BodyId id) {
    Body& b = bodies_[key(id)];
    const bool fixed = d.type == sg::BodyDesc::Type::Static;
    const btTransform pose(toBt(d.rotation), toBt(d.position));
    b.pose = pose;
    if (!fixed) b.compound = std::make_unique<btCompoundShape>();
    for (const sg::ShapeDesc& sd : d.shapes) {
      std::unique_ptr<btTriangleMesh> mesh;
      std::unique_ptr<btCollisionShape> shape = sg::bullet::makeShape(sd, fixed, mesh);
      if (!shape) continue;
      const btTransform local(toBt(sd.localRotation), toBt(sd.localPosition));
      if (fixed || sd.isTrigger) {
        std::unique_ptr<btCollisionObject> o;
        if (sd.isTrigger) {
          // Out of the vehicle rays' way, as a Bullet program keeps its sensors.
          o = std::make_unique<btCollisionObject>();
          o->setCollisionShape(shape.get());
          o->setWorldTransform(pose * local);
          o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
          world_.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::DefaultFilter);
        } else {
          // A static rigid body: the default vehicle ray caster only stands on rigid bodies.
          btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
          info.m_startWorldTransform = pose * local;
          info.m_friction = d.friction;
          auto r = std::make_unique<btRigidBody>(info);
          world_.addRigidBody(r.get());
          o = std::move(r);
        }
        b.objects.emplace_back(std::move(o), local);
      } else {
        b.compound->addChildShape(local, shape.get());
        b.locals.push_back(local);
      }
      if (mesh) b.meshes.push_back(std::move(mesh));
      b.shapes.push_back(std::move(shape));
    }
    if (fixed) return;
    b.mass = std::max(d.mass, 0.001f);
    if (b.compound->getNumChildShapes() > 0)
      b.compound->calculateLocalInertia(b.mass, b.inertia);
    else
      b.inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), b.inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = d.friction;
    info.m_restitution = d.restitution;
    info.m_linearDamping = d.linearDamping;
    info.m_angularDamping = d.angularDamping;
    b.rigid = std::make_unique<btRigidBody>(info);
    world_.addRigidBody(b.rigid.get());
    if (d.type == sg::BodyDesc::Type::Kinematic) (*this)(op::SetKinematic{id, true});
  }
  void remove(Body& b) {
    if (b.vehicle) world_.removeAction(b.vehicle.get());
    for (auto& [o, local] : b.objects) {
      if (auto* r = btRigidBody::upcast(o.get()))
        world_.removeRigidBody(r);
      else
        world_.removeCollisionObject(o.get());
    }
    if (b.rigid) world_.removeRigidBody(b.rigid.get());
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::map<uint64_t, Body> bodies_;
  std::map<uint64_t, Wheel> wheels_;
};

// ---- the game drive -------------------------------------------------------------------------

std::unique_ptr<app::Host> makeHost() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  o.fps = kFps;
  return std::make_unique<app::Host>(o);
}

// A fresh run of the level, as a player starting it for the first time.
bool loadLevel(sg::Runtime& rt, std::string* error) {
  rt.prefs().deleteAll();
  return rt.scenes().loadNow("Level1", error);
}

// Returns the seconds spent in the frames themselves, without the autopilot's share.
double drive(sg::Runtime& rt, app::Autopilot& pilot) {
  Clock::duration inFrames{};
  for (int k = 0; k < kFrames; ++k) {
    pilot.beforeFrame(rt);
    const auto t0 = Clock::now();
    rt.frame();
    inFrames += Clock::now() - t0;
  }
  return std::chrono::duration<double>(inFrames).count();
}

struct CarState {
  sg::BodyId body;
  sg::Vector3 position;
};

std::optional<CarState> carState(sg::Runtime& rt) {
  Car* car = Car::Static.get();
  sg::PhysicsSystem* sys = sg::PhysicsSystem::of(rt);
  if (car == nullptr || sys == nullptr) return std::nullopt;
  sg::Rigidbody* rb = car->m_rigidBody.get();
  if (rb == nullptr || !sys->world().isAlive(rb->body())) return std::nullopt;
  return CarState{rb->body(), sys->world().position(rb->body())};
}

// One drive through the recording decorator: the call list and where the car started and ended.
struct Reference {
  std::string error;  // empty when the reference drive went through
  std::vector<Call> calls;
  std::size_t firstStep = 0;  // calls before this build the world
  std::size_t steps = 0;
  sg::BodyId carBody;
  sg::Vector3 carStart;
  sg::Vector3 carEnd;
};

Reference recordReference() {
  Reference ref;
  try {
    auto host = makeHost();
    sg::Runtime& rt = host->runtime();
    auto recorder = std::make_unique<RecordingPhysicsWorld>();
    RecordingPhysicsWorld& recording = *recorder;  // owned by the physics system from here on
    rt.setPhysics(std::make_unique<sg::PhysicsSystem>(rt, std::move(recorder)));
    if (!loadLevel(rt, &ref.error)) return ref;
    // The car's body comes with the first step; where it starts is its object's place.
    const Car* car = rt.scenes().findObjectOfType<Car>();
    if (car == nullptr) {
      ref.error = "Level1 has no car";
      return ref;
    }
    ref.carStart = car->transform().position();
    app::Autopilot pilot;
    drive(rt, pilot);
    const std::optional<CarState> end = carState(rt);
    if (!end) {
      ref.error = "the car has no physics body after the drive";
      return ref;
    }
    ref.calls = recording.takeCalls();
    ref.carBody = end->body;
    ref.carEnd = end->position;
    // Everything up to the first step builds the world; the rest is the drive.
    ref.firstStep = ref.calls.size();
    for (std::size_t k = 0; k < ref.calls.size(); ++k)
      if (std::holds_alternative<op::Step>(ref.calls[k])) {
        ref.firstStep = std::min(ref.firstStep, k);
        ++ref.steps;
      }
    if (ref.steps == 0) ref.error = "the drive never stepped the physics";
    if ((ref.carEnd - ref.carStart).magnitude() < kMinDistance)
      ref.error = "the autopilot did not get the car going (it moved " +
                  std::to_string((ref.carEnd - ref.carStart).magnitude()) + " m)";
  } catch (const std::exception& e) {
    ref.error = e.what();
  }
  return ref;
}

const Reference& reference() {
  static const Reference ref = recordReference();
  return ref;
}

// Seconds of every stock-Bullet replay timed in this process, for the full benchmark's main figure.
std::vector<double>& stockRunSeconds() {
  static std::vector<double> s;
  return s;
}

// Seconds of every bare replay timed in this process (the library's trial runs too), for the
// overhead figure of the full benchmark, which runs after it.
std::vector<double>& bareRunSeconds() {
  static std::vector<double> s;
  return s;
}

// The figures are taken from the median run: the machine is shared, and a burst of other work
// during a few runs should not move them.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  if (v.size() % 2 == 1) return *mid;
  return (*mid + *std::max_element(v.begin(), mid)) / 2.0;
}

void setFrameCounters(benchmark::State& state, double secondsPerRun) {
  const double msPerFrame = secondsPerRun * 1000.0 / kFrames;
  state.counters["ms_per_frame"] = msPerFrame;
  state.counters["budget_pct"] = 100.0 * msPerFrame / kFrameBudgetMs;  // goal < 1
  state.counters["x_realtime"] = kSimulatedSeconds / secondsPerRun;    // goal >= 100
}

// ---- benchmarks -----------------------------------------------------------------------------

void BM_StuntLevelStockBullet(benchmark::State& state) {
  const Reference& ref = reference();
  if (!ref.error.empty()) {
    state.SkipWithError(ref.error.c_str());
    return;
  }
  std::vector<double> runs;
  float moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<StockBulletWorld>();
    for (std::size_t k = 0; k < ref.firstStep; ++k) std::visit(*world, ref.calls[k]);
    const btVector3 start = world->positionOf(ref.carBody);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    for (std::size_t k = ref.firstStep; k < ref.calls.size(); ++k) std::visit(*world, ref.calls[k]);
    runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    state.PauseTiming();
    moved = (world->positionOf(ref.carBody) - start).length();
    world.reset();
    state.ResumeTiming();
  }
  // The stock car must drive too, or its cost is that of a parked car.
  if (!(moved >= kMinDistance)) {
    state.SkipWithError(("the stock-Bullet car moved only " + std::to_string(moved) + " m").c_str());
    return;
  }
  stockRunSeconds().insert(stockRunSeconds().end(), runs.begin(), runs.end());
  setFrameCounters(state, median(runs));
  state.counters["drive_m"] = moved;
}

void BM_StuntLevelBareBullet(benchmark::State& state) {
  const Reference& ref = reference();
  if (!ref.error.empty()) {
    state.SkipWithError(ref.error.c_str());
    return;
  }
  // The replay must be the recorded simulation, or it is no baseline.
  {
    auto world = sg::makeBulletPhysicsWorld();
    bool sameIds = true;
    replay(*world, ref.calls, 0, ref.calls.size(), &sameIds);
    if (!sameIds) {
      state.SkipWithError("the replayed world handed out other body or wheel ids than the recorded one");
      return;
    }
    const float gap = (world->position(ref.carBody) - ref.carEnd).magnitude();
    state.counters["end_gap_m"] = gap;
    if (!world->isAlive(ref.carBody) || !(gap <= kEndTolerance)) {
      state.SkipWithError(("the replayed car ended " + std::to_string(gap) + " m from the recorded one").c_str());
      return;
    }
  }

  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = sg::makeBulletPhysicsWorld();
    replay(*world, ref.calls, 0, ref.firstStep);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    replay(*world, ref.calls, ref.firstStep, ref.calls.size());
    runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    benchmark::DoNotOptimize(world->position(ref.carBody));
    state.PauseTiming();
    world.reset();  // teardown is not part of the drive
    state.ResumeTiming();
  }
  bareRunSeconds().insert(bareRunSeconds().end(), runs.begin(), runs.end());
  setFrameCounters(state, median(runs));
  state.counters["steps"] = static_cast<double>(ref.steps);
  state.counters["calls"] = static_cast<double>(ref.calls.size());
  state.counters["drive_m"] = (ref.carEnd - ref.carStart).magnitude();
}

void BM_StuntLevelFull(benchmark::State& state) {
  const Reference& ref = reference();
  if (!ref.error.empty()) {
    state.SkipWithError(ref.error.c_str());
    return;
  }
  std::unique_ptr<app::Host> host;
  try {
    host = makeHost();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  sg::Runtime& rt = host->runtime();

  std::vector<double> runs;
  std::vector<double> framesOnly;  // the same runs without the autopilot's share
  std::optional<CarState> end;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    if (!loadLevel(rt, &error)) {
      state.ResumeTiming();
      state.SkipWithError(("Level1 did not load: " + error).c_str());
      break;
    }
    app::Autopilot pilot;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    framesOnly.push_back(drive(rt, pilot));
    runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    state.PauseTiming();
    end = carState(rt);
    state.ResumeTiming();
  }
  if (state.error_occurred()) return;
  // Every drive must be the reference one, or the comparison with the bare replay is void.
  const float gap = end ? (end->position - ref.carEnd).magnitude() : -1.0f;
  if (!end || !(gap <= kEndTolerance)) {
    state.SkipWithError(("the car ended " + std::to_string(gap) + " m from the reference drive").c_str());
    return;
  }
  const double perRun = median(runs);
  const double framesPerRun = median(framesOnly);
  setFrameCounters(state, perRun);
  state.counters["autopilot_pct"] = 100.0 * (1.0 - framesPerRun / perRun);
  if (!stockRunSeconds().empty()) {
    const double stockRun = median(stockRunSeconds());
    state.counters["vs_stock"] = perRun / stockRun;  // goal <= 1.0
    state.counters["stock_ms_per_frame"] = stockRun * 1000.0 / kFrames;
  }
  if (!bareRunSeconds().empty()) {
    const double bareRun = median(bareRunSeconds());
    state.counters["vs_bare"] = perRun / bareRun;
    state.counters["overhead_pct"] = 100.0 * (perRun / bareRun - 1.0);  // goal <= 10
    state.counters["bare_ms_per_frame"] = bareRun * 1000.0 / kFrames;
    // The same without the autopilot, which stands in for the player and is no game code.
    state.counters["frames_overhead_pct"] = 100.0 * (framesPerRun / bareRun - 1.0);
  }
}

// The baselines first: the full benchmark's figures are taken against them.
BENCHMARK(BM_StuntLevelStockBullet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StuntLevelBareBullet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StuntLevelFull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
