// What the checkpoint race costs on top of the physics: ten seconds of "Level 3" at 60 fps with
// the race autopilot holding the pedals and the joystick (kit vehicle, kit camera, race manager
// and popups, the level template with its checkpoints, coins and fire), against Bullet alone
// stepping the same world with the same inputs and no components.
//
// The world and its inputs are recorded from one reference race (bench/physics_recording.h).
// Two baselines replay them:
//   BM_RaceLevelBareBullet  plain Bullet: a btDiscreteDynamicsWorld with the same shapes and
//                           bodies, the vehicle as btRaycastVehicle with Bullet's own
//                           btDefaultVehicleRaycaster, the recorded engine force, brake and
//                           steering applied before each recorded step. No facade, no events.
//   BM_RaceLevelFacadeReplay the same calls through our physics facade on Bullet (contact and
//                           trigger events, sweeps, our tyre model), still without components.
// Plain Bullet's tyres are not ours, so left to the inputs alone its vehicle would soon take
// another line and leave the road; it is put where the recorded vehicle was before each step
// (see playPlain), and end_gap_m says how far apart the two end. The race start (loading the
// level template, spawning the vehicle) is setup on both sides and is not timed.
//
// Counters, from the median run of each benchmark (the machine is shared):
//   ratio_to_bare         full / plain Bullet; goal <= 1.10
//   frames_ratio_to_bare  the same without the autopilot's share (it plays the player)
//   ratio_to_facade       full / facade replay: what the components add to the physics layer
//   ms_per_frame, budget_pct (against 16.67 ms), x_realtime (simulated seconds per wall second)
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "bench/drive_bench_support.h"
#include "bench/physics_recording.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/vehicle_kit/kit_car_controller.h"
#include "progress/prefs_keys.h"
#include "race/game_manager.h"

namespace {

using bench::Call;
using bench::median;
using bench::setFrameCounters;
namespace op = bench::op;
using Clock = bench::Clock;

constexpr int kLevel = 3;
constexpr float kMinDistance = 60.0f;  // a race that covers less did not really race

// ---- plain Bullet ---------------------------------------------------------------------------

btVector3 bt(const sg::Vector3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const sg::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// The recorded world rebuilt on Bullet's own classes, and the recorded calls played on it.
class PlainBullet {
 public:
  PlainBullet() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_), raycaster_(&world_) {
    world_.setGravity({0, -9.81f, 0});
  }
  ~PlainBullet() {
    for (auto& [_, b] : bodies_) remove(b);
  }

  void operator()(const op::CreateBody& c) {
    Body b;
    const sg::BodyDesc& d = c.desc;
    b.dynamic = d.type != sg::BodyDesc::Type::Static;
    auto compound = std::make_unique<btCompoundShape>();
    for (const sg::ShapeDesc& s : d.shapes) {
      std::unique_ptr<btCollisionShape> shape = makeShape(s, !b.dynamic, b);
      if (!shape) continue;
      const btTransform local(bt(s.localRotation), bt(s.localPosition));
      if (s.isTrigger) {
        // A trigger volume takes part in the collision pipeline without pushing anything.
        auto ghost = std::make_unique<btCollisionObject>();
        ghost->setCollisionShape(shape.get());
        ghost->setWorldTransform(btTransform(bt(d.rotation), bt(d.position)) * local);
        ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 (b.dynamic ? 0 : btCollisionObject::CF_STATIC_OBJECT));
        // Wheel rays (the default group) pass through trigger volumes, and the level's own
        // still objects are nothing to a trigger: only the vehicle is.
        world_.addCollisionObject(
            ghost.get(), btBroadphaseProxy::SensorTrigger,
            btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::StaticFilter));
        b.triggers.push_back(std::move(ghost));
      } else {
        compound->addChildShape(local, shape.get());
      }
      b.shapes.push_back(std::move(shape));
    }
    const btTransform pose(bt(d.rotation), bt(d.position));
    if (b.dynamic) {
      btVector3 inertia(0, 0, 0);
      compound->calculateLocalInertia(d.mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(d.mass, nullptr, compound.get(), inertia);
      info.m_startWorldTransform = pose;
      info.m_friction = d.friction;
      info.m_linearDamping = d.linearDamping;
      info.m_angularDamping = d.angularDamping;
      b.rigid = std::make_unique<btRigidBody>(info);
      if (d.continuous) {
        b.rigid->setCcdMotionThreshold(0.1f);
        b.rigid->setCcdSweptSphereRadius(0.3f);
      }
      b.rigid->setActivationState(DISABLE_DEACTIVATION);
      // Bullet's vehicle ray caster hits everything in the default group, its own chassis too:
      // the chassis goes in a group of its own that rays leave out.
      world_.addRigidBody(b.rigid.get(), btBroadphaseProxy::CharacterFilter,
                          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::DefaultFilter);
    } else {
      // Each static collider on its own, as rigid bodies of no mass: the ray caster only stands
      // wheels on rigid bodies.
      for (int k = 0; k < compound->getNumChildShapes(); ++k) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, compound->getChildShape(k));
        info.m_startWorldTransform = pose * compound->getChildTransform(k);
        info.m_friction = d.friction;
        auto fixed = std::make_unique<btRigidBody>(info);
        if (compound->getChildShape(k)->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
          fixed->setCollisionFlags(fixed->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        world_.addRigidBody(fixed.get(), btBroadphaseProxy::StaticFilter,
                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        b.fixed.push_back(std::move(fixed));
      }
    }
    b.compound = std::move(compound);
    bodies_[key(c.result)] = std::move(b);
  }
  void operator()(const op::DestroyBody& c) {
    auto it = bodies_.find(key(c.body));
    if (it == bodies_.end()) return;
    remove(it->second);
    bodies_.erase(it);
  }
  void operator()(const op::SetPosition& c) {
    if (btRigidBody* r = rigid(c.body)) {
      btTransform t = r->getWorldTransform();
      t.setOrigin(bt(c.position));
      r->setWorldTransform(t);
    }
  }
  void operator()(const op::SetRotation& c) {
    if (btRigidBody* r = rigid(c.body)) {
      btTransform t = r->getWorldTransform();
      t.setRotation(bt(c.rotation));
      r->setWorldTransform(t);
    }
  }
  void operator()(const op::SetVelocity& c) {
    if (btRigidBody* r = rigid(c.body)) r->setLinearVelocity(bt(c.velocity));
  }
  void operator()(const op::SetAngularVelocity& c) {
    if (btRigidBody* r = rigid(c.body)) r->setAngularVelocity(bt(c.velocity));
  }
  void operator()(const op::SetCenterOfMass&) {}  // the plain body turns about its origin
  void operator()(const op::SetKinematic& c) {
    if (btRigidBody* r = rigid(c.body)) {
      r->setCollisionFlags(c.kinematic ? r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT
                                       : r->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      if (c.kinematic) r->setLinearVelocity({0, 0, 0});
    }
  }
  void operator()(const op::AddForce& c) {
    if (btRigidBody* r = rigid(c.body)) r->applyCentralForce(bt(c.force));
  }
  void operator()(const op::AddForceAtPosition& c) {
    if (btRigidBody* r = rigid(c.body)) r->applyForce(bt(c.force), bt(c.point) - r->getWorldTransform().getOrigin());
  }
  void operator()(const op::AddVelocityChange& c) {
    if (btRigidBody* r = rigid(c.body)) r->setLinearVelocity(r->getLinearVelocity() + bt(c.delta));
  }
  void operator()(const op::SetShapeEnabled&) {}
  void operator()(const op::AddWheel& c) {
    auto it = bodies_.find(key(c.body));
    if (it == bodies_.end() || !it->second.rigid) return;
    Body& b = it->second;
    if (!b.vehicle) {
      b.vehicle = std::make_unique<btRaycastVehicle>(tuning_, b.rigid.get(), &raycaster_);
      b.vehicle->setCoordinateSystem(0, 1, 2);
      world_.addAction(b.vehicle.get());
    }
    const sg::WheelDesc& d = c.desc;
    btRaycastVehicle::btVehicleTuning t;
    const float mass = 1.0f / std::max(1e-6f, b.rigid->getInvMass());
    t.m_suspensionStiffness = d.suspensionSpring / mass;
    t.m_suspensionDamping = d.suspensionDamper / mass;
    t.m_suspensionCompression = d.suspensionDamper / mass;
    t.m_frictionSlip = d.forwardFriction * 10.0f;
    t.m_maxSuspensionTravelCm = d.suspensionDistance * 100.0f;
    t.m_maxSuspensionForce = 1e6f;
    b.vehicle->addWheel(bt(d.localPosition), {0, -1, 0}, {-1, 0, 0}, d.suspensionDistance, d.radius, t, true);
    wheels_[key(c.result)] = {b.vehicle.get(), b.vehicle->getNumWheels() - 1, d.radius};
  }
  void operator()(const op::SetMotorTorque& c) {
    if (const Wheel* w = wheel(c.wheel)) w->vehicle->applyEngineForce(c.torque / w->radius, w->index);
  }
  void operator()(const op::SetBrakeTorque& c) {
    if (const Wheel* w = wheel(c.wheel)) w->vehicle->setBrake(c.torque / w->radius, w->index);
  }
  void operator()(const op::SetSteerAngle& c) {
    if (const Wheel* w = wheel(c.wheel)) w->vehicle->setSteeringValue(c.degrees * SIMD_PI / 180.0f, w->index);
  }
  void operator()(const op::SetGravity& c) { world_.setGravity(bt(c.gravity)); }
  void operator()(const op::Step& c) { world_.stepSimulation(c.dt, 0, c.dt); }

  // Puts a body where the facade's simulation had it, with its velocities.
  void place(sg::BodyId id, const sg::Vector3& p, const sg::Quaternion& q, const sg::Vector3& v, const sg::Vector3& w) {
    btRigidBody* r = rigid(id);
    if (r == nullptr) return;
    r->setWorldTransform(btTransform(bt(q), bt(p)));
    r->setLinearVelocity(bt(v));
    r->setAngularVelocity(bt(w));
  }

  sg::Vector3 position(sg::BodyId id) {
    btRigidBody* r = rigid(id);
    if (!r) return {};
    const btVector3& p = r->getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
  }

 private:
  struct Body {
    bool dynamic = false;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btTriangleInfoMap>> edges;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<std::unique_ptr<btRigidBody>> fixed;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    std::unique_ptr<btRaycastVehicle> vehicle;
  };
  struct Wheel {
    btRaycastVehicle* vehicle = nullptr;
    int index = 0;
    float radius = 0.4f;
  };
  static std::pair<uint32_t, uint32_t> key(sg::BodyId id) { return {id.index, id.generation}; }
  static std::pair<uint32_t, uint32_t> key(sg::WheelId id) { return {id.index, id.generation}; }

  std::unique_ptr<btCollisionShape> makeShape(const sg::ShapeDesc& s, bool onStatic, Body& b) {
    switch (s.kind) {
      case sg::ShapeDesc::Kind::Box:
        return std::make_unique<btBoxShape>(bt(s.halfExtents));
      case sg::ShapeDesc::Kind::Sphere:
        return std::make_unique<btSphereShape>(s.radius);
      case sg::ShapeDesc::Kind::Capsule:
        return std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2 * s.radius));
      case sg::ShapeDesc::Kind::Mesh: {
        if (!onStatic) {
          auto hull = std::make_unique<btConvexHullShape>();
          for (const sg::Vector3& v : s.vertices) hull->addPoint(bt(v), false);
          hull->recalcLocalAabb();
          return hull;
        }
        auto mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3)
          mesh->addTriangle(bt(s.vertices[s.indices[i]]), bt(s.vertices[s.indices[i + 1]]),
                            bt(s.vertices[s.indices[i + 2]]));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        auto edges = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(shape.get(), edges.get());
        b.meshes.push_back(std::move(mesh));
        b.edges.push_back(std::move(edges));
        return shape;
      }
    }
    return nullptr;
  }
  btRigidBody* rigid(sg::BodyId id) {
    auto it = bodies_.find(key(id));
    return it == bodies_.end() ? nullptr : it->second.rigid.get();
  }
  const Wheel* wheel(sg::WheelId id) const {
    auto it = wheels_.find(key(id));
    return it == wheels_.end() ? nullptr : &it->second;
  }
  void remove(Body& b) {
    if (b.vehicle) world_.removeAction(b.vehicle.get());
    if (b.rigid) world_.removeRigidBody(b.rigid.get());
    for (auto& f : b.fixed) world_.removeRigidBody(f.get());
    for (auto& t : b.triggers) world_.removeCollisionObject(t.get());
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btDefaultVehicleRaycaster raycaster_;
  btRaycastVehicle::btVehicleTuning tuning_;
  std::map<std::pair<uint32_t, uint32_t>, Body> bodies_;
  std::map<std::pair<uint32_t, uint32_t>, Wheel> wheels_;
};

// Where the vehicle was before each step of the recorded race.
struct Track {
  sg::BodyId body;
  std::vector<sg::Vector3> position, velocity, spin;
  std::vector<sg::Quaternion> rotation;
};

// Bullet's own vehicle drives on its own tyres, which are not ours: left to the recorded pedals
// and steering it would soon leave the road and the two worlds would do different work. So
// before each step the plain vehicle is put where the recorded one was, and Bullet then does
// that step's work in full: broadphase, contacts with the road, wheel rays, suspension, tyres.
void playPlain(PlainBullet& p, const std::vector<Call>& calls, std::size_t from, std::size_t to, const Track& track,
               std::size_t& step) {
  for (std::size_t k = from; k < to; ++k) {
    if (std::holds_alternative<op::Step>(calls[k]) && step < track.position.size()) {
      p.place(track.body, track.position[step], track.rotation[step], track.velocity[step], track.spin[step]);
      ++step;
    }
    std::visit(p, calls[k]);
  }
}

// ---- the race ---------------------------------------------------------------------------------

// A fresh race of the level, the first vehicle, as a player starting it the first time: the
// scene and its first frame, in which the race starts (the level template is read and built, the
// vehicle spawned). That is loading, as the bare world's building is, and is not timed.
bool loadRace(sg::Runtime& rt, std::string* error) {
  rt.prefs().deleteAll();
  rt.prefs().setInt(keys::kSelectedLevel, kLevel);
  rt.prefs().setInt(keys::kSelectedCar, 0);
  if (!rt.scenes().loadNow("GamePlay", error)) return false;
  rt.frame();
  return true;
}

struct VehicleState {
  sg::BodyId body;
  sg::Vector3 position;
};

std::optional<VehicleState> vehicleState(sg::Runtime& rt) {
  const GameManager* m = rt.scenes().findObjectOfType<GameManager>();
  const sg::GameObject* v = m ? m->currentVehicle() : nullptr;
  const sg::KitCarController* kit = v ? v->getComponent<sg::KitCarController>() : nullptr;
  sg::Rigidbody* rb = kit ? kit->body() : nullptr;
  sg::PhysicsSystem* sys = sg::PhysicsSystem::of(rt);
  if (rb == nullptr || sys == nullptr || !sys->world().isAlive(rb->body())) return std::nullopt;
  return VehicleState{rb->body(), sys->world().position(rb->body())};
}

struct Reference {
  std::string error;
  std::vector<Call> calls;
  std::size_t firstStep = 0;  // calls before this build the world and start the race
  std::size_t steps = 0;
  sg::BodyId body;
  sg::Vector3 end;
  float distance = 0.0f;
  Track track;  // the vehicle before each step, from a facade replay
};

Track trackOf(const std::vector<Call>& calls, sg::BodyId body) {
  Track t;
  t.body = body;
  auto world = sg::makeBulletPhysicsWorld();
  bench::Replayer r{*world};
  for (const Call& c : calls) {
    if (std::holds_alternative<op::Step>(c)) {
      t.position.push_back(world->position(body));
      t.rotation.push_back(world->rotation(body));
      t.velocity.push_back(world->velocity(body));
      t.spin.push_back(world->angularVelocity(body));
    }
    std::visit(r, c);
  }
  return t;
}

Reference recordReference() {
  Reference ref;
  try {
    auto host = bench::makeHost();
    sg::Runtime& rt = host->runtime();
    auto recorder = std::make_unique<bench::RecordingPhysicsWorld>();
    bench::RecordingPhysicsWorld& recording = *recorder;
    rt.setPhysics(std::make_unique<sg::PhysicsSystem>(rt, std::move(recorder)));
    if (!loadRace(rt, &ref.error)) return ref;
    const std::size_t raceStarted = recording.callCount();
    app::Autopilot pilot;
    bench::drive(rt, pilot);
    const std::optional<VehicleState> end = vehicleState(rt);
    if (!end) {
      ref.error = "the race has no vehicle on the road after the drive";
      return ref;
    }
    ref.calls = recording.takeCalls();
    ref.body = end->body;
    ref.end = end->position;
    ref.distance = end->position.magnitude();
    ref.firstStep = raceStarted;
    for (std::size_t k = raceStarted; k < ref.calls.size(); ++k)
      if (std::holds_alternative<op::Step>(ref.calls[k])) ++ref.steps;
    if (ref.steps == 0) ref.error = "the race never stepped the physics";
    ref.track = trackOf(ref.calls, ref.body);
    if (ref.distance < kMinDistance)
      ref.error = "the autopilot did not get the vehicle going (" + std::to_string(ref.distance) + " m)";
  } catch (const std::exception& e) {
    ref.error = e.what();
  }
  return ref;
}

const Reference& reference() {
  static const Reference ref = recordReference();
  return ref;
}

std::vector<double>& plainRuns() {
  static std::vector<double> s;
  return s;
}
std::vector<double>& facadeRuns() {
  static std::vector<double> s;
  return s;
}

void BM_RaceLevelBareBullet(benchmark::State& state) {
  const Reference& ref = reference();
  if (!ref.error.empty()) {
    state.SkipWithError(ref.error.c_str());
    return;
  }
  {
    PlainBullet p;
    std::size_t step = 0;
    playPlain(p, ref.calls, 0, ref.calls.size(), ref.track, step);
    // Put before every step, Bullet's own vehicle ends within a step's travel of the recorded one.
    state.counters["end_gap_m"] = (p.position(ref.body) - ref.end).magnitude();
  }
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<PlainBullet>();
    std::size_t step = 0;
    playPlain(*p, ref.calls, 0, ref.firstStep, ref.track, step);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    playPlain(*p, ref.calls, ref.firstStep, ref.calls.size(), ref.track, step);
    runs.push_back(bench::secondsSince(t0));
    benchmark::DoNotOptimize(p->position(ref.body));
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
  plainRuns().insert(plainRuns().end(), runs.begin(), runs.end());
  setFrameCounters(state, median(runs));
  state.counters["steps"] = static_cast<double>(ref.steps);
  state.counters["drive_m"] = ref.distance;
}

void BM_RaceLevelFacadeReplay(benchmark::State& state) {
  const Reference& ref = reference();
  if (!ref.error.empty()) {
    state.SkipWithError(ref.error.c_str());
    return;
  }
  {
    auto world = sg::makeBulletPhysicsWorld();
    bool sameIds = true;
    bench::replay(*world, ref.calls, 0, ref.calls.size(), &sameIds);
    const float gap = (world->position(ref.body) - ref.end).magnitude();
    state.counters["end_gap_m"] = gap;
    if (!sameIds || !(gap <= 0.03f)) {
      state.SkipWithError(("the replayed race ended " + std::to_string(gap) + " m from the recorded one").c_str());
      return;
    }
  }
  const std::vector<double> runs = bench::timeFacadeReplays(state, ref.calls, ref.firstStep, ref.body);
  facadeRuns().insert(facadeRuns().end(), runs.begin(), runs.end());
  setFrameCounters(state, median(runs));
}

void BM_RaceLevelFull(benchmark::State& state) {
  const Reference& ref = reference();
  if (!ref.error.empty()) {
    state.SkipWithError(ref.error.c_str());
    return;
  }
  auto host = bench::makeHost();
  sg::Runtime& rt = host->runtime();
  bench::DriveTimes times;
  std::optional<VehicleState> end;
  if (!bench::timeGameDrives(
          state, rt, [&](std::string* error) { return loadRace(rt, error); }, [&] { end = vehicleState(rt); }, times))
    return;
  const std::vector<double>& runs = times.runs;
  const std::vector<double>& framesOnly = times.framesOnly;
  const float gap = end ? (end->position - ref.end).magnitude() : -1.0f;
  if (!end || !(gap <= 0.03f)) {
    state.SkipWithError(("the vehicle ended " + std::to_string(gap) + " m from the reference race").c_str());
    return;
  }
  const double perRun = median(runs);
  const double framesPerRun = median(framesOnly);
  setFrameCounters(state, perRun);
  state.counters["autopilot_pct"] = 100.0 * (1.0 - framesPerRun / perRun);
  if (!plainRuns().empty()) {
    state.counters["ratio_to_bare"] = perRun / median(plainRuns());  // goal <= 1.10
    state.counters["frames_ratio_to_bare"] = framesPerRun / median(plainRuns());
  }
  if (!facadeRuns().empty()) state.counters["ratio_to_facade"] = perRun / median(facadeRuns());
}

// The baselines first: the full benchmark's ratios are taken against them.
BENCHMARK(BM_RaceLevelBareBullet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RaceLevelFacadeReplay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RaceLevelFull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
