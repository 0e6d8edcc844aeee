#pragma once
// What the drive benchmarks share: ten seconds of frames at 60 fps with the autopilot at the
// wheel, timed with and without the autopilot's share, and the figures taken from the median run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "bench/physics_recording.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/runtime/runtime.h"

namespace bench {

inline constexpr int kFrames = 600;
inline constexpr double kFps = 60.0;
inline constexpr double kSimulatedSeconds = kFrames / kFps;
inline constexpr double kFrameBudgetMs = 1000.0 / kFps;

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

inline std::unique_ptr<app::Host> makeHost() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  o.fps = kFps;
  return std::make_unique<app::Host>(o);
}

// Runs the drive's frames; returns the seconds spent in the frames themselves, without the
// autopilot's share.
inline double drive(sg::Runtime& rt, app::Autopilot& pilot) {
  Clock::duration inFrames{};
  for (int k = 0; k < kFrames; ++k) {
    pilot.beforeFrame(rt);
    const auto t0 = Clock::now();
    rt.frame();
    inFrames += Clock::now() - t0;
  }
  return std::chrono::duration<double>(inFrames).count();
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

inline void setFrameCounters(benchmark::State& state, double secondsPerRun) {
  const double msPerFrame = secondsPerRun * 1000.0 / kFrames;
  state.counters["ms_per_frame"] = msPerFrame;
  state.counters["budget_pct"] = 100.0 * msPerFrame / kFrameBudgetMs;  // goal < 1
  state.counters["x_realtime"] = kSimulatedSeconds / secondsPerRun;    // goal >= 100
}

// Times the recorded calls from `firstStep` on, replayed on fresh facade worlds built from the
// calls before it; returns the seconds of each run.
inline std::vector<double> timeFacadeReplays(benchmark::State& state, const std::vector<Call>& calls,
                                             std::size_t firstStep, sg::BodyId watched) {
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = sg::makeBulletPhysicsWorld();
    replay(*world, calls, 0, firstStep);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    replay(*world, calls, firstStep, calls.size());
    runs.push_back(secondsSince(t0));
    benchmark::DoNotOptimize(world->position(watched));
    state.PauseTiming();
    world.reset();  // teardown is not part of the drive
    state.ResumeTiming();
  }
  return runs;
}

struct DriveTimes {
  std::vector<double> runs;
  std::vector<double> framesOnly;  // the same runs without the autopilot's share
};

// Times the game's drive: `load` (untimed) puts a fresh level in place, then the autopilot
// drives; `after` (untimed) looks at how the drive ended. False, with the benchmark skipped,
// when a load fails.
inline bool timeGameDrives(benchmark::State& state, sg::Runtime& rt, const std::function<bool(std::string*)>& load,
                           const std::function<void()>& after, DriveTimes& times) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    if (!load(&error)) {
      state.ResumeTiming();
      state.SkipWithError(("the level did not load: " + error).c_str());
      return false;
    }
    app::Autopilot pilot;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    times.framesOnly.push_back(drive(rt, pilot));
    times.runs.push_back(secondsSince(t0));
    state.PauseTiming();
    after();
    state.ResumeTiming();
  }
  return true;
}

}  // namespace bench
