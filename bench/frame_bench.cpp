// What the frame loop costs over the game's own work: one frame of a scene with 1,000, 10,000 and
// 100,000 objects whose only behaviour is a counter bump, against a plain loop making the same
// virtual calls on heap objects allocated one after the other. Frames and loops are timed in
// turns, so that a busy machine slows both alike.
//
// Counters:
//   frame_ns, plain_ns   medians of the two
//   vs_plain             frame / plain loop; goal <= 2 at 10,000 and <= 3 at 100,000
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

// Idle work: what a component that only watches for something costs per frame.
class IdleCounter : public sg::Component {
 public:
  int ticks = 0;
  void update() override { ++ticks; }
};

SG_COMPONENT(IdleCounter) { t.field("ticks", &IdleCounter::ticks); }

double median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_IdleComponents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  rt.scenes().registerScene("Bench", [count](sg::Scene& s) {
    for (int k = 0; k < count; ++k) s.createObject("Idle" + std::to_string(k))->addComponent<IdleCounter>();
  });
  if (!rt.scenes().loadNow("Bench")) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  rt.frame();  // every Start runs here, outside the measurement
  std::vector<std::unique_ptr<sg::Component>> plain;
  for (int k = 0; k < count; ++k) plain.push_back(std::make_unique<IdleCounter>());

  std::vector<double> frames, loops;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    rt.frame();
    auto t1 = Clock::now();
    for (const auto& c : plain) c->update();
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    frames.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    loops.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
  }
  // Every component must have been visited once per frame, or the figure means nothing.
  long long total = 0, plainTotal = 0;
  for (sg::Component* c : rt.scenes().activeScene()->allComponents()) total += static_cast<IdleCounter*>(c)->ticks;
  for (const auto& c : plain) plainTotal += static_cast<IdleCounter*>(c.get())->ticks;
  const long long expected = static_cast<long long>(state.iterations()) * count;
  if (total != expected + count || plainTotal != expected) {
    state.SkipWithError("not every component was updated once per frame");
    return;
  }
  const double frame = median(frames), loop = median(loops);
  state.counters["frame_ns"] = frame;
  state.counters["plain_ns"] = loop;
  state.counters["vs_plain"] = frame / loop;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IdleComponents)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
