// What one frame of each scene costs to draw at each step of the window's draw quality: the
// scene loaded fresh and run for half a second, then drawn offscreen at 1280x720 on EGL
// (llvmpipe on a machine without a GPU) and finished, frame after frame. The window holds 60
// frames a second when a scene's frame at the quality it settles on takes under ~15 ms.
//
// Counters:
//   median_ms, min_ms   per frame (the minimum is what a quiet machine does)
//   world_scale         the 3D view's resolution at that step
// Run as the window would on a small machine: taskset -c 2,3 with LP_NUM_THREADS=2.
#include <benchmark/benchmark.h>
#include <glad/gles2.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "platform/render_gles/egl_offscreen.h"
#include "platform/render_gles/gl_target.h"
#include "platform/render_gles/scene_renderer.h"

namespace {

struct Gl {
  std::unique_ptr<sg::EglOffscreen> egl;
  std::string error;
  Gl() { egl = sg::EglOffscreen::create(error); }
};

Gl& gl() {
  static Gl g;
  return g;
}

void BM_SceneFrame(benchmark::State& state, const char* scene) {
  Gl& g = gl();
  if (!g.egl) {
    state.SkipWithError(("no GL: " + g.error).c_str());
    return;
  }
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::Host host(o);
  sg::Runtime& rt = host.runtime();
  std::string error;
  if (!rt.scenes().loadNow(scene, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int k = 0; k < 30; ++k) rt.frame();
  sg::SceneRenderer renderer;
  renderer.setLooks(host.looks());
  sg::GlTarget target;
  if (!renderer.init(error) || !target.bind(1280, 720, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const sg::DrawQuality quality = sg::AdaptiveQuality::qualityOf(static_cast<int>(state.range(0)));
  renderer.setScreenQuality(quality);
  auto draw = [&] {
    renderer.drawScreen(rt.scenes(), rt.time().realtimeSinceStartup(), 1280, 720);
    glFinish();
  };
  for (int k = 0; k < 5; ++k) draw();
  std::vector<double> times;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    draw();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["min_ms"] = times.front();
  state.counters["world_scale"] = quality.worldScale;
}

#define SCENE_FRAME(name)                               \
  BENCHMARK_CAPTURE(BM_SceneFrame, name, #name)         \
      ->DenseRange(0, sg::AdaptiveQuality::kLevels - 1) \
      ->MinTime(1.0)                                    \
      ->UseRealTime()
SCENE_FRAME(Splash);
SCENE_FRAME(Mainmenu);
SCENE_FRAME(Level1);
SCENE_FRAME(Level2);
SCENE_FRAME(Level3);
SCENE_FRAME(UpGradeLevel);
SCENE_FRAME(CarSelection);
SCENE_FRAME(LevelSelection);
SCENE_FRAME(GamePlay);

}  // namespace

BENCHMARK_MAIN();
