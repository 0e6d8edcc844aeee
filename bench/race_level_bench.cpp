// What the checkpoint race costs on top of the physics: ten seconds of "Level 3" at 60 fps with
// the race autopilot holding the pedals and the joystick (kit vehicle, kit camera, race manager
// and popups, the level template with its checkpoints, coins and fire), against Bullet alone
// stepping the same world with the same inputs and no components.
//
// The world and its inputs are recorded from one reference race (bench/physics_recording.h).
// Two baselines replay them:
//   BM_RaceLevelBareBullet  stock Bullet (bench/stock_bullet.h): a btDiscreteDynamicsWorld with
//                           the same shapes and bodies, the vehicle as btRaycastVehicle with
//                           Bullet's own btDefaultVehicleRaycaster, the recorded engine force,
//                           brake and steering applied before each recorded step. No facade, no
//                           events.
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
#include "bench/stock_bullet.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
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
void playPlain(bench::StockBulletWorld& p, const std::vector<Call>& calls, std::size_t from, std::size_t to,
               const Track& track, std::size_t& step) {
  for (std::size_t k = from; k < to; ++k) {
    if (std::holds_alternative<op::Step>(calls[k]) && step < track.position.size()) {
      p.placeBody(track.body, track.position[step], track.rotation[step], track.velocity[step], track.spin[step]);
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
    bench::StockBulletWorld p;
    std::size_t step = 0;
    playPlain(p, ref.calls, 0, ref.calls.size(), ref.track, step);
    // Put before every step, Bullet's own vehicle ends within a step's travel of the recorded one.
    const btVector3 e = p.positionOf(ref.body);
    state.counters["end_gap_m"] = (sg::Vector3(e.x(), e.y(), e.z()) - ref.end).magnitude();
  }
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<bench::StockBulletWorld>();
    std::size_t step = 0;
    playPlain(*p, ref.calls, 0, ref.firstStep, ref.track, step);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    playPlain(*p, ref.calls, ref.firstStep, ref.calls.size(), ref.track, step);
    runs.push_back(bench::secondsSince(t0));
    benchmark::DoNotOptimize(p->positionOf(ref.body));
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
