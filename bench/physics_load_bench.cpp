// A thousand rigid bodies for 60 frames at 60 fps: heaped into one spot, where every two of them
// overlap (half a million pairs), against the same thousand standing apart on the same floor,
// where no two touch. The heap should cost no more than a few times the spread-out run: what it
// must never do again is grow with the square of the bodies (14 s and 2 GB before the pair
// budget). Either run must also end with every box on the floor: a heap that sinks through the
// level, or a box that is lost, is reported as an error instead of a time.
//
// Counters: peak_mb is the process's peak resident size during one run (Linux's resettable peak;
// the process's peak so far where it cannot be reset).
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

constexpr int kBodies = 1000;
constexpr int kFrames = 60;

void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double residentPeakMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Empty when every box is still there and none has sunk below the floor's top (y = -0.5; a
// resting box's centre is at 0).
std::string heapStands(sg::Runtime& rt) {
  int fallen = 0;
  for (int i = 0; i < kBodies; ++i) {
    const sg::GameObject* o = rt.scenes().find("Box" + std::to_string(i));
    if (o == nullptr) return "Box" + std::to_string(i) + " is gone";
    if (o->transform().position().y < -0.1f) ++fallen;
  }
  return fallen == 0 ? std::string() : std::to_string(fallen) + " boxes fell through the floor";
}

// spacing 0: every box at the origin; otherwise a square grid with that many metres between
// centres.
void runBodies(benchmark::State& state, float spacing) {
  double peakMb = 0;
  for (auto _ : state) {
    resetResidentPeak();
    sg::Runtime rt{sg::PrefsStore::inMemory()};
    rt.log().setEcho(false);
    rt.setPhysics(sg::makePhysicsSystem(rt));
    rt.scenes().registerScene("Bodies", [spacing](sg::Scene& s) {
      sg::GameObject* floor = s.createObject("Floor");
      floor->transform().setPosition({0, -1, 0});
      floor->addComponent<sg::BoxCollider>()->setSize({200, 1, 200});
      for (int i = 0; i < kBodies; ++i) {
        sg::GameObject* o = s.createObject("Box" + std::to_string(i));
        o->transform().setPosition(
            {spacing * static_cast<float>(i % 32 - 16), 0, spacing * static_cast<float>(i / 32 - 16)});
        o->addComponent<sg::Rigidbody>();
        o->addComponent<sg::BoxCollider>();
      }
    });
    if (!rt.scenes().loadNow("Bodies")) {
      state.SkipWithError("the scene did not load");
      return;
    }
    rt.frames(kFrames);
    state.PauseTiming();
    peakMb = std::max(peakMb, residentPeakMb());
    const std::string fault = rt.physics() == nullptr || sg::PhysicsSystem::of(rt)->bodyCount() != kBodies + 1
                                  ? "not every body took part"
                                  : heapStands(rt);
    state.ResumeTiming();
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
  }
  state.counters["peak_mb"] = peakMb;
}

void BM_SpreadOut1000Bodies60Frames(benchmark::State& state) { runBodies(state, 3.0f); }
BENCHMARK(BM_SpreadOut1000Bodies60Frames)->Unit(benchmark::kMillisecond);

void BM_Heaped1000Bodies60Frames(benchmark::State& state) { runBodies(state, 0.0f); }
BENCHMARK(BM_Heaped1000Bodies60Frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
