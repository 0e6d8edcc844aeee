#pragma once
// The drive benchmarks' harness: ten seconds of a level at 60 fps with the autopilot at the
// wheel, recorded once and then timed three ways, side by side in one run.
//
// The reference drive runs with a decorator between the physics system and the Bullet world that
// writes down every call that changes the world (bench/physics_recording.h). Then each round of
// the benchmark times, one after the other, so that a busy machine slows all three alike:
//   stock   the recorded world on stock Bullet alone (bench/stock_bullet.h), its car put where
//           the recorded one was before every step;
//   facade  the recorded calls replayed through our physics facade on Bullet, no components;
//   full    the game itself: the level, its components and the autopilot.
// Loading the level (its first frame, and the bodies of what it put in place) and building the
// replay worlds is setup and not timed. Every replay and every game drive must end where the reference did, or the
// figures compare different simulations and the benchmark fails.
//
// The facade replay and the game drive then run once more with the platform's C library float
// functions in place of the game's own (bench/libm_switch.h), which the game and Bullet use
// everywhere else. Last, one more game drive times its frames one by one, for the autopilot's
// share; the timed drives above read the clock only at their start and end, like stock and facade.
//
// Counters, medians over the rounds of one repetition (run with --benchmark_repetitions=5 and
// read the _median lines):
//   vs_stock          full / stock
//   vs_facade         full / facade: what the components add to our physics
//   frames_vs_stock, frames_vs_facade  the same without the autopilot's share (it plays the player)
//   facade_vs_stock   our physics alone against stock Bullet
//   *_us_per_frame    wall time per 1/60 s frame; budget_pct is the full one against 16.67 ms
//   autopilot_pct     the autopilot's share of the full drive
//   drive_m, steps    how far the recorded vehicle went, and in how many physics steps
//   libm_full_vs_platform, libm_facade_vs_platform  the full drive and the facade replay on the
//                     game's own float functions against the same on the platform's
//   platform_libm_gap_m  how far from the reference the game drive on the platform's functions
//                     ended (its last bits differ, so its drive may too)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "bench/libm_switch.h"
#include "bench/physics_recording.h"
#include "bench/stock_bullet.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/runtime/runtime.h"

namespace bench {

inline constexpr int kFrames = 600;
inline constexpr double kFps = 60.0;
inline constexpr double kFrameBudgetMs = 1000.0 / kFps;
// A replay or game drive must end this close to the reference (Bullet is repeatable, so any gap
// means something was left out or the game took other decisions).
inline constexpr float kEndTolerance = 0.03f;

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

inline std::unique_ptr<app::Host> makeHost() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  o.fps = kFps;
  return std::make_unique<app::Host>(o);
}

// The figures are taken from the median run: the machine is shared, and a burst of other work
// during a few runs should not move them.
inline double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  if (v.size() % 2 == 1) return *mid;
  return (*mid + *std::max_element(v.begin(), mid)) / 2.0;
}

// Where a drive's vehicle is: its body and the body frame's position.
struct VehicleState {
  sg::BodyId body;
  sg::Vector3 position;
};

// A Rigidbody's vehicle state, when it has a body in the runtime's world.
inline std::optional<VehicleState> vehicleOf(sg::Runtime& rt, const sg::Rigidbody* rb) {
  sg::PhysicsSystem* sys = sg::PhysicsSystem::of(rt);
  if (rb == nullptr || sys == nullptr || !sys->world().isAlive(rb->body())) return std::nullopt;
  return VehicleState{rb->body(), sys->world().position(rb->body())};
}

// One level as the harness drives it.
struct DriveLevel {
  std::string name;   // in messages
  float minDistance;  // a drive that covers less did not really drive: the figures would mean nothing
  // Puts a fresh run of the level in place, as a player starting it the first time, up to and
  // including its first frame.
  std::function<bool(sg::Runtime&, std::string*)> load;
  // The vehicle in play, or nothing when there is none with a body.
  std::function<std::optional<VehicleState>(sg::Runtime&)> vehicle;
};

// The recorded vehicle's place and velocities before every step.
struct Track {
  std::vector<sg::Vector3> position, velocity, spin;
  std::vector<sg::Quaternion> rotation;
};

struct Reference {
  std::string error;  // empty when the reference drive went through
  std::vector<Call> calls;
  std::size_t firstStep = 0;  // the calls before this build the world and start the level
  std::size_t steps = 0;
  sg::BodyId body;
  sg::Vector3 start, end;
  Track track;
  float distance() const { return (end - start).magnitude(); }
};

// Builds the bodies of what the level's first frame put in place, as its first physics step
// would (a frame at 60 fps need not take one): loading, not driving.
inline void buildWorld(sg::Runtime& rt) {
  if (sg::PhysicsSystem* sys = sg::PhysicsSystem::of(rt)) sys->sync();
}

// Runs the drive's frames.
inline void drive(sg::Runtime& rt, app::Autopilot& pilot) {
  for (int k = 0; k < kFrames; ++k) {
    pilot.beforeFrame(rt);
    rt.frame();
  }
}

// The same drive with each frame timed; returns the seconds spent in the frames themselves,
// without the autopilot's share. The clock reads cost about as much as a small component, so the
// timed full drive is the untimed one above and this one only tells the autopilot's share.
inline double driveTimingFrames(sg::Runtime& rt, app::Autopilot& pilot) {
  Clock::duration inFrames{};
  for (int k = 0; k < kFrames; ++k) {
    pilot.beforeFrame(rt);
    const auto t0 = Clock::now();
    rt.frame();
    inFrames += Clock::now() - t0;
  }
  return std::chrono::duration<double>(inFrames).count();
}

inline Reference recordReference(const DriveLevel& level) {
  Reference ref;
  try {
    auto host = makeHost();
    sg::Runtime& rt = host->runtime();
    auto recorder = std::make_unique<RecordingPhysicsWorld>();
    RecordingPhysicsWorld& recording = *recorder;  // owned by the physics system from here on
    rt.setPhysics(std::make_unique<sg::PhysicsSystem>(rt, std::move(recorder)));
    if (!level.load(rt, &ref.error)) return ref;
    buildWorld(rt);
    const std::size_t loaded = recording.callCount();
    app::Autopilot pilot;
    drive(rt, pilot);
    const std::optional<VehicleState> end = level.vehicle(rt);
    if (!end) {
      ref.error = level.name + " has no vehicle with a body after the drive";
      return ref;
    }
    ref.calls = recording.takeCalls();
    ref.body = end->body;
    ref.end = end->position;
    // The drive begins with its first step: the inputs set before it are part of the start.
    ref.firstStep = ref.calls.size();
    for (std::size_t k = loaded; k < ref.calls.size(); ++k)
      if (std::holds_alternative<op::Step>(ref.calls[k])) {
        ref.firstStep = std::min(ref.firstStep, k);
        ++ref.steps;
      }
    if (ref.steps == 0) {
      ref.error = "the drive of " + level.name + " never stepped the physics";
      return ref;
    }
    // The track, from a replay on a facade world: the vehicle before every step of the drive.
    auto world = sg::makeBulletPhysicsWorld();
    Replayer r{*world};
    for (std::size_t k = 0; k < ref.calls.size(); ++k) {
      if (k == ref.firstStep) ref.start = world->position(ref.body);
      if (k >= ref.firstStep && std::holds_alternative<op::Step>(ref.calls[k])) {
        ref.track.position.push_back(world->position(ref.body));
        ref.track.rotation.push_back(world->rotation(ref.body));
        ref.track.velocity.push_back(world->velocity(ref.body));
        ref.track.spin.push_back(world->angularVelocity(ref.body));
      }
      std::visit(r, ref.calls[k]);
    }
    if (!r.ok) ref.error = "the replayed world handed out other body or wheel ids than the recorded one";
    const float gap = (world->position(ref.body) - ref.end).magnitude();
    if (!(gap <= kEndTolerance))
      ref.error = "the replayed vehicle ended " + std::to_string(gap) + " m from the recorded one";
    if (ref.distance() < level.minDistance)
      ref.error = "the autopilot did not get the vehicle going in " + level.name + " (it moved " +
                  std::to_string(ref.distance()) + " m)";
  } catch (const std::exception& e) {
    ref.error = e.what();
  }
  return ref;
}

// Plays calls [from, to) on a stock world, putting the vehicle on the track before each step of
// the drive; `step` counts the drive's steps played so far.
inline void playStock(StockBulletWorld& w, const Reference& ref, std::size_t from, std::size_t to, std::size_t& step) {
  for (std::size_t k = from; k < to; ++k) {
    if (k >= ref.firstStep && std::holds_alternative<op::Step>(ref.calls[k]) && step < ref.track.position.size()) {
      w.placeBody(ref.body, ref.track.position[step], ref.track.rotation[step], ref.track.velocity[step],
                  ref.track.spin[step]);
      ++step;
    }
    std::visit(w, ref.calls[k]);
  }
}

// One round's three timed drives, in seconds.
struct Round {
  double stock = 0, facade = 0, full = 0;
  double timed = 0, timedFrames = 0;  // a drive with its frames timed one by one, and those frames
  double facadePlatformLibm = 0, fullPlatformLibm = 0;
  float platformLibmGap = 0;
};

// The drive's frames from a fresh load of the level; the seconds they took, and the vehicle at
// their end. With `inFrames` given, each frame is timed and their sum goes there.
inline std::string timeGameDrive(sg::Runtime& rt, const DriveLevel& level, double& seconds, double* inFrames,
                                 std::optional<VehicleState>& end) {
  std::string error;
  if (!level.load(rt, &error)) return level.name + " did not load: " + error;
  buildWorld(rt);
  app::Autopilot pilot;
  const auto t0 = Clock::now();
  if (inFrames != nullptr)
    *inFrames = driveTimingFrames(rt, pilot);
  else
    drive(rt, pilot);
  seconds = secondsSince(t0);
  end = level.vehicle(rt);
  return {};
}

// Times one round (stock, facade, full in turn) and adds it; returns what went wrong, if anything.
inline std::string playRound(sg::Runtime& rt, const DriveLevel& level, const Reference& ref,
                             std::vector<Round>& rounds) {
  Round round;
  {
    auto stock = std::make_unique<StockBulletWorld>();
    std::size_t step = 0;
    playStock(*stock, ref, 0, ref.firstStep, step);
    const auto t0 = Clock::now();
    playStock(*stock, ref, ref.firstStep, ref.calls.size(), step);
    round.stock = secondsSince(t0);
    benchmark::DoNotOptimize(stock->pairsBegun());
  }  // teardown is no part of the drive
  {
    auto facade = sg::makeBulletPhysicsWorld();
    replay(*facade, ref.calls, 0, ref.firstStep);
    const auto t0 = Clock::now();
    replay(*facade, ref.calls, ref.firstStep, ref.calls.size());
    round.facade = secondsSince(t0);
    const float gap = (facade->position(ref.body) - ref.end).magnitude();
    if (!(gap <= kEndTolerance)) return "the facade replay ended " + std::to_string(gap) + " m from the reference";
  }
  {
    auto facade = sg::makeBulletPhysicsWorld();
    const PlatformLibm platformLibm;
    replay(*facade, ref.calls, 0, ref.firstStep);
    const auto t0 = Clock::now();
    replay(*facade, ref.calls, ref.firstStep, ref.calls.size());
    round.facadePlatformLibm = secondsSince(t0);
  }
  std::optional<VehicleState> end;
  std::string error = timeGameDrive(rt, level, round.full, nullptr, end);
  if (!error.empty()) return error;
  const float gap = end ? (end->position - ref.end).magnitude() : -1.0f;
  if (!end || !(gap <= kEndTolerance))
    return "the game's vehicle ended " + std::to_string(gap) + " m from the reference";
  {
    const PlatformLibm platformLibm;
    error = timeGameDrive(rt, level, round.fullPlatformLibm, nullptr, end);
  }
  if (!error.empty()) return error;
  round.platformLibmGap = end ? (end->position - ref.end).magnitude() : -1.0f;
  error = timeGameDrive(rt, level, round.timed, &round.timedFrames, end);
  if (!error.empty()) return error;
  rounds.push_back(round);
  return {};
}

// The side-by-side benchmark of one level.
inline void benchDrives(benchmark::State& state, const DriveLevel& level, const Reference& ref) {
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
  std::vector<Round> rounds;
  for (auto _ : state) {
    const std::string error = playRound(rt, level, ref, rounds);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(rounds.back().full);
  }
  if (state.error_occurred() || rounds.empty()) return;
  auto med = [&](double Round::*field) {
    std::vector<double> v;
    for (const Round& r : rounds) v.push_back(r.*field);
    return median(v);
  };
  const double stock = med(&Round::stock), facade = med(&Round::facade), full = med(&Round::full),
               timed = med(&Round::timed), timedFrames = med(&Round::timedFrames);
  // The frames' share of the drive, from the drive timed frame by frame.
  const double frames = timed > 0 ? full * timedFrames / timed : 0;
  auto usPerFrame = [](double seconds) { return seconds * 1e6 / kFrames; };
  state.counters["stock_us_per_frame"] = usPerFrame(stock);
  state.counters["facade_us_per_frame"] = usPerFrame(facade);
  state.counters["full_us_per_frame"] = usPerFrame(full);
  state.counters["budget_pct"] = 100.0 * usPerFrame(full) / 1000.0 / kFrameBudgetMs;
  state.counters["vs_stock"] = full / stock;
  state.counters["vs_facade"] = full / facade;
  state.counters["frames_vs_stock"] = frames / stock;
  state.counters["frames_vs_facade"] = frames / facade;
  state.counters["facade_vs_stock"] = facade / stock;
  state.counters["autopilot_pct"] = timed > 0 ? 100.0 * (1.0 - timedFrames / timed) : 0;
  state.counters["libm_full_vs_platform"] = full / med(&Round::fullPlatformLibm);
  state.counters["libm_facade_vs_platform"] = facade / med(&Round::facadePlatformLibm);
  state.counters["platform_libm_gap_m"] = rounds.back().platformLibmGap;
  state.counters["drive_m"] = ref.distance();
  state.counters["steps"] = static_cast<double>(ref.steps);
}

// Registers the level's side-by-side benchmark as BM_<name>: `rounds` rounds a repetition, its
// time the full game drive's. The reference drive is recorded when the benchmark first runs.
inline bool registerDriveBenchmark(const std::string& name, std::function<DriveLevel()> makeLevel, int rounds) {
  struct Recorded {
    DriveLevel level;
    Reference ref;
  };
  auto recorded = std::make_shared<std::optional<Recorded>>();
  benchmark::RegisterBenchmark(("BM_" + name).c_str(),
                               [makeLevel, recorded](benchmark::State& state) {
                                 if (!*recorded) {
                                   DriveLevel level = makeLevel();
                                   Reference ref = recordReference(level);
                                   recorded->emplace(Recorded{std::move(level), std::move(ref)});
                                 }
                                 benchDrives(state, (*recorded)->level, (*recorded)->ref);
                               })
      ->Iterations(rounds)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  return true;
}

}  // namespace bench
