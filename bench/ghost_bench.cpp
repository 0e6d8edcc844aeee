// What the best run's ghost costs: recording a run against the same drive without it, drawing one
// ghost against the same frame without it, and the size of a run's file. Each pair runs side by
// side in one program, interleaved, so that a busy machine slows both alike; figures are medians.
//
// Counters:
//   BM_RecordingOverhead  overhead_pct: drive frames with the recorder / without - 1 (noise of a
//                         shared machine included); step_ns: one recorder step on its own;
//                         pct_of_frame: the recorder's steps of one frame against the frame, goal
//                         <= 1; allocs_per_step: goal 0 (all memory is taken when a run starts)
//   BM_GhostDraw          with_ms, without_ms, ghost_pct: the frame drawn with one ghost against
//                         the same frame with it hidden; goal <= 5
//   BM_RunFile            bytes_60s: the file of a 60 s run; bytes_per_s of the autopilot's run
#include <benchmark/benchmark.h>
#include <glad/gles2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "app/scenario.h"
#include "bench/counted_allocations.h"
#include "ghost/ghosts.h"
#include "platform/core/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render_gles/egl_offscreen.h"
#include "platform/render_gles/gl_target.h"
#include "platform/render_gles/scene_renderer.h"
#include "stunt/car.h"
#include "stunt/ingame_ui_control.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDriveFrames = 500;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

std::unique_ptr<app::Host> makeHost() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::installAutopilot();
  return std::make_unique<app::Host>(o);
}

// Level1 to its finish with the autopilot: the level's best run, stored as its ghost.
bool storeBestRun(app::Host& host, std::string& error) {
  sg::Runtime& rt = host.runtime();
  if (!rt.scenes().loadNow("Level1", &error)) return false;
  auto pilot = app::Scenario::makeAutopilot(rt);
  for (int k = 0; k < 1800; ++k) {
    pilot->beforeFrame(rt);
    rt.frame();
  }
  if (rt.prefs().getBlob(ghost::bestKey("Level1", 0)) == nullptr) {
    error = "the autopilot's run kept no ghost";
    return false;
  }
  return true;
}

// One drive of the level's first frames, timed in the frames alone; the recorder on or off.
double driveMs(app::Host& host, bool recording) {
  sg::Runtime& rt = host.runtime();
  std::string error;
  rt.scenes().loadNow("Level1", &error);
  auto pilot = app::Scenario::makeAutopilot(rt);
  double ms = 0.0;
  for (int k = 0; k < kDriveFrames; ++k) {
    pilot->beforeFrame(rt);
    const auto t0 = Clock::now();
    rt.frame();
    ms += msSince(t0);
    if (k == 0)
      if (Car* car = Car::Static.get())
        if (auto* recorder = car->gameObject().getComponent<GhostRecorder>()) recorder->setEnabled(recording);
  }
  return ms;
}

void BM_RecordingOverhead(benchmark::State& state) {
  auto host = makeHost();
  std::vector<double> with, without;
  bool recordingFirst = true;
  for (auto _ : state) {
    if (recordingFirst) {
      with.push_back(driveMs(*host, true));
      without.push_back(driveMs(*host, false));
    } else {
      without.push_back(driveMs(*host, false));
      with.push_back(driveMs(*host, true));
    }
    recordingFirst = !recordingFirst;
  }
  const double w = median(with), wo = median(without);
  state.counters["with_ms_per_frame"] = w / kDriveFrames;
  state.counters["without_ms_per_frame"] = wo / kDriveFrames;
  state.counters["overhead_pct"] = 100.0 * (w / wo - 1.0);

  // The recorder's own step, timed alone on the car of a loaded level.
  sg::Runtime& rt = host->runtime();
  std::string error;
  rt.scenes().loadNow("Level1", &error);
  rt.frame();
  Car* car = Car::Static.get();
  if (car == nullptr) {
    state.SkipWithError("no car in Level1");
    return;
  }
  auto* recorder = car->gameObject().addComponent<GhostRecorder>();
  recorder->follow(&car->gameObject(), car->tireMeshes);
  constexpr int kSteps = 2 * 10000;  // well inside the recording's room
  const long long before = bench::allocations.load();
  const auto t0 = Clock::now();
  for (int k = 0; k < kSteps; ++k) recorder->fixedUpdate();
  const double stepNs = msSince(t0) * 1e6 / kSteps;
  state.counters["allocs_per_step"] = static_cast<double>(bench::allocations.load() - before) / kSteps;
  state.counters["step_ns"] = stepNs;
  // 50 physics steps a second, 60 frames: 5/6 of a step a frame.
  state.counters["pct_of_frame"] = 100.0 * stepNs * (50.0 / 60.0) / (wo / kDriveFrames * 1e6);
}
BENCHMARK(BM_RecordingOverhead)->Unit(benchmark::kMillisecond)->Iterations(21);

// Level1 mid-drive with the best run's ghost beside the car, a GL context and the renderer.
struct GhostWorld {
  std::unique_ptr<app::Host> host;
  std::unique_ptr<sg::EglOffscreen> egl;
  sg::GlTarget target;
  sg::SceneRenderer renderer;
  sg::GameObject* ghost = nullptr;
  std::string error;

  GhostWorld() {
    host = makeHost();
    if (!storeBestRun(*host, error)) return;
    sg::Runtime& rt = host->runtime();
    if (!rt.scenes().loadNow("Level1", &error)) return;
    auto pilot = app::Scenario::makeAutopilot(rt);
    for (int k = 0; k < 150; ++k) {  // mid-drive, the ghost just ahead of the car
      pilot->beforeFrame(rt);
      rt.frame();
    }
    ghost = rt.scenes().find("Ghost");
    if (ghost == nullptr) error = "no ghost in the second run";
    egl = sg::EglOffscreen::create(error);
    if (!egl || !renderer.init(error) || !target.bind(1280, 720, error)) egl.reset();
  }
  void draw() {
    sg::Runtime& rt = host->runtime();
    renderer.drawScreen(rt.scenes(), rt.time().realtimeSinceStartup(), 1280, 720);
    glFinish();
  }
};

void BM_GhostDraw(benchmark::State& state) {
  GhostWorld w;
  if (!w.egl || w.ghost == nullptr) {
    state.SkipWithError(("no ghost frame: " + w.error).c_str());
    return;
  }
  for (int k = 0; k < 5; ++k) w.draw();
  std::vector<double> with, without;
  for (auto _ : state) {
    w.ghost->setActive(true);
    auto t0 = Clock::now();
    w.draw();
    with.push_back(msSince(t0));
    w.ghost->setActive(false);
    t0 = Clock::now();
    w.draw();
    without.push_back(msSince(t0));
  }
  const double a = median(with), b = median(without);
  state.counters["with_ms"] = a;
  state.counters["without_ms"] = b;
  state.counters["ghost_pct"] = 100.0 * (a / b - 1.0);
}
BENCHMARK(BM_GhostDraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RunFile(benchmark::State& state) {
  auto host = makeHost();
  std::string error;
  if (!storeBestRun(*host, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  ghost::Run run;
  ghost::load(host->runtime().prefs(), ghost::bestKey("Level1", 0), run);
  const auto bytes = ghost::encode(run);
  // The same run stretched to 60 s: the file grows with the samples alone.
  ghost::Run minute = run;
  minute.time = 60.0f;
  while (minute.samples.size() * ghost::kSampleInterval < 60.0f) minute.samples.push_back(run.samples.back());
  std::size_t size = 0;
  for (auto _ : state) {
    auto encoded = ghost::encode(minute);
    ghost::Run back;
    benchmark::DoNotOptimize(ghost::decode(encoded, back, error));
    size = encoded.size();
  }
  state.counters["bytes_60s"] = static_cast<double>(size);
  state.counters["bytes_per_s"] = static_cast<double>(bytes.size()) / run.time;
  state.counters["run_s"] = run.time;
}
BENCHMARK(BM_RunFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
