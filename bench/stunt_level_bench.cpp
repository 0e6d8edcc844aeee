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
#include "bench/drive_bench_support.h"
#include "bench/physics_recording.h"
#include "bench/stock_bullet.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "stunt/car.h"

namespace {

using bench::Call;
using bench::Clock;
using bench::drive;
using bench::kFrames;
using bench::makeHost;
using bench::median;
using bench::RecordingPhysicsWorld;
using bench::replay;
using bench::setFrameCounters;
using bench::StockBulletWorld;
namespace op = bench::op;
// The replayed car must end this close to the recorded one (Bullet is repeatable, so any gap
// means the replay left something out).
constexpr float kEndTolerance = 0.03f;
// A drive that covers less than this did not really drive: the figures would mean nothing.
constexpr float kMinDistance = 20.0f;

// ---- the game drive -------------------------------------------------------------------------

// A fresh run of the level, as a player starting it for the first time.
bool loadLevel(sg::Runtime& rt, std::string* error) {
  rt.prefs().deleteAll();
  return rt.scenes().loadNow("Level1", error);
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
