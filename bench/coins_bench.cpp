// What a level's size costs: Level1 driven by the autopilot for ten seconds with 0, 10, 100,
// 1,000 and 10,000 extra coins (the race's coin: a trigger sphere and a renderer on an object of
// its own, a static body each) spread over the course, and a scene of that many coins in which one
// coin is collected and a new one placed every frame. A frame should cost about the same with
// 10 or 10,000 coins: only the coins near the car may cost anything, and a coin coming or going
// costs the same whatever the number of others.
//
// Counters (medians over the rounds, every size driven in turn in each round):
//   us_per_frame_<n>   wall time per 1/60 s frame with n extra coins
//   knee               the frame with 10,000 coins / the frame with 1,000
//   extra_us_<n>       what the n coins add to a frame, against none
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "bench/drive_bench_support.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/scene3d/components.h"

namespace {

constexpr std::array<int, 5> kCounts = {0, 10, 100, 1000, 10000};

// A coin as the race's level templates have it.
sg::GameObject* addCoin(sg::Scene& scene, const sg::Vector3& at, int k) {
  sg::GameObject* coin = scene.createObject("coin timer extra " + std::to_string(k));
  coin->transform().setPosition(at);
  auto* sphere = coin->addComponent<sg::SphereCollider>();
  sphere->setRadius(1.1f);
  sphere->setTrigger(true);
  coin->addComponent<sg::Renderer>()->color = {1.0f, 0.85f, 0.1f};
  return coin;
}

// Coins in rows over the course (120 m by 292 m about the origin), a metre above its floor.
sg::Vector3 coinPlace(int k, int count) {
  int columns = 1;
  while (columns * columns * 2 < count) ++columns;
  const int rows = (count + columns - 1) / columns;
  const float x = -58.0f + 116.0f * (static_cast<float>(k % columns) + 0.5f) / static_cast<float>(columns);
  const float z = -144.0f + 288.0f * (static_cast<float>(k / columns) + 0.5f) / static_cast<float>(rows);
  return {x, 1.0f, z};
}

bool loadLevel1WithCoins(sg::Runtime& rt, int count, std::string* error) {
  rt.prefs().deleteAll();
  if (!rt.scenes().loadNow("Level1", error)) return false;
  sg::Scene& scene = *rt.scenes().activeScene();
  for (int k = 0; k < count; ++k) addCoin(scene, coinPlace(k, count), k);
  rt.frame();
  bench::buildWorld(rt);  // coins included
  return true;
}

void BM_Level1WithExtraCoins(benchmark::State& state) {
  std::unique_ptr<app::Host> host;
  try {
    host = bench::makeHost();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  sg::Runtime& rt = host->runtime();
  std::array<std::vector<double>, kCounts.size()> runs;
  for (auto _ : state) {
    double round = 0;
    for (std::size_t i = 0; i < kCounts.size(); ++i) {
      std::string error;
      if (!loadLevel1WithCoins(rt, kCounts[i], &error)) {
        state.SkipWithError(("Level1 did not load: " + error).c_str());
        return;
      }
      app::Autopilot pilot;
      const auto t0 = bench::Clock::now();
      bench::drive(rt, pilot);
      runs[i].push_back(bench::secondsSince(t0));
      round += runs[i].back();
    }
    state.SetIterationTime(round);
  }
  std::array<double, kCounts.size()> us{};
  for (std::size_t i = 0; i < kCounts.size(); ++i) {
    us[i] = bench::median(runs[i]) * 1e6 / bench::kFrames;
    state.counters["us_per_frame_" + std::to_string(kCounts[i])] = us[i];
    if (i > 0) state.counters["extra_us_" + std::to_string(kCounts[i])] = us[i] - us[0];
  }
  state.counters["knee"] = us[4] / us[3];
}
BENCHMARK(BM_Level1WithExtraCoins)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

// A bare scene of coins on a floor: every frame one coin is collected (destroyed) and a new one
// placed. What a frame costs should not depend on how many coins stay.
void BM_CoinComesAndGoes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  rt.setPhysics(sg::makePhysicsSystem(rt));
  rt.scenes().registerScene("Coins", [count](sg::Scene& s) {
    sg::GameObject* floor = s.createObject("Floor");
    floor->transform().setPosition({0, -1, 0});
    floor->addComponent<sg::BoxCollider>()->setSize({120, 1, 292});
    for (int k = 0; k < count; ++k) addCoin(s, coinPlace(k, count), k);
  });
  if (!rt.scenes().loadNow("Coins")) {
    state.SkipWithError("the scene did not load");
    return;
  }
  rt.frame();
  sg::Scene& scene = *rt.scenes().activeScene();
  std::vector<sg::Handle<sg::GameObject>> coins;
  for (const auto& r : scene.roots())
    if (r->name().starts_with("coin")) coins.emplace_back(r.get());
  std::size_t next = 0;
  int made = count;
  for (auto _ : state) {
    if (!coins.empty()) {
      if (sg::GameObject* gone = coins[next].get()) scene.destroy(*gone);
      coins[next] = addCoin(scene, coinPlace(made % std::max(count, 1), std::max(count, 1)), made);
      ++made;
      next = (next + 1) % coins.size();
    }
    rt.frame();
  }
  // The last frame may have had no physics step: the newest coin gets its body at the next sync.
  sg::PhysicsSystem* sys = sg::PhysicsSystem::of(rt);
  if (sys) sys->sync();
  if (sys == nullptr || sys->bodyCount() != static_cast<std::size_t>(count) + 1)
    state.SkipWithError("not every coin has its body");
}
BENCHMARK(BM_CoinComesAndGoes)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
