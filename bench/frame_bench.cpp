// What the frame loop costs over the game's own work: one frame of a scene with 1,000 objects whose
// only behaviour is a counter bump, against a plain loop making the same 1,000 virtual calls on
// heap objects. The frame should stay within 3x of the plain loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

constexpr int kObjects = 1000;

// Idle work: what a component that only watches for something costs per frame.
class IdleCounter : public sg::Component {
 public:
  int ticks = 0;
  void update() override { ++ticks; }
};

SG_COMPONENT(IdleCounter) { t.field("ticks", &IdleCounter::ticks); }

void BM_FrameWith1000IdleComponents(benchmark::State& state) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  rt.scenes().registerScene("Bench", [](sg::Scene& s) {
    for (int k = 0; k < kObjects; ++k) s.createObject("Idle" + std::to_string(k))->addComponent<IdleCounter>();
  });
  if (!rt.scenes().loadNow("Bench")) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  rt.frame();  // every Start runs here, outside the measurement
  for (auto _ : state) rt.frame();
  // Every component must have been visited once per frame, or the figure means nothing.
  long long total = 0;
  for (sg::Component* c : rt.scenes().activeScene()->allComponents()) total += static_cast<IdleCounter*>(c)->ticks;
  if (total != (static_cast<long long>(state.iterations()) + 1) * kObjects)
    state.SkipWithError("not every component was updated once per frame");
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_FrameWith1000IdleComponents);

void BM_PlainLoop1000(benchmark::State& state) {
  std::vector<std::unique_ptr<sg::Component>> objects;
  for (int k = 0; k < kObjects; ++k) objects.push_back(std::make_unique<IdleCounter>());
  for (auto _ : state) {
    for (const auto& c : objects) c->update();
    benchmark::ClobberMemory();
  }
  long long total = 0;
  for (const auto& c : objects) total += static_cast<IdleCounter*>(c.get())->ticks;
  if (total != static_cast<long long>(state.iterations()) * kObjects) state.SkipWithError("lost updates");
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainLoop1000);

}  // namespace

BENCHMARK_MAIN();
