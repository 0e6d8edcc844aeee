// A thousand rigid bodies for 60 frames at 60 fps: heaped into one spot, where every two of them
// overlap (half a million pairs), against the same thousand standing apart on the same floor,
// where no two touch. The heap should cost no more than a few times the spread-out run: what it
// must never do again is grow with the square of the bodies (14 s and 2 GB before the pair
// budget).
//
// Counters: peak_mb is the process's peak resident size after the run.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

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

// spacing 0: every box at the origin; otherwise a square grid with that many metres between
// centres.
void runBodies(benchmark::State& state, float spacing) {
  for (auto _ : state) {
    sg::Runtime rt{sg::PrefsStore::inMemory()};
    rt.log().setEcho(false);
    rt.setPhysics(sg::makePhysicsSystem(rt));
    rt.scenes().registerScene("Bodies", [spacing](sg::Scene& s) {
      sg::GameObject* floor = s.createObject("Floor");
      floor->transform().setPosition({0, -1, 0});
      floor->addComponent<sg::BoxCollider>()->size = {200, 1, 200};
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
    if (rt.physics() == nullptr || sg::PhysicsSystem::of(rt)->bodyCount() != kBodies + 1) {
      state.SkipWithError("not every body took part");
      return;
    }
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SpreadOut1000Bodies60Frames(benchmark::State& state) { runBodies(state, 3.0f); }
BENCHMARK(BM_SpreadOut1000Bodies60Frames)->Unit(benchmark::kMillisecond);

void BM_Heaped1000Bodies60Frames(benchmark::State& state) { runBodies(state, 0.0f); }
BENCHMARK(BM_Heaped1000Bodies60Frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
