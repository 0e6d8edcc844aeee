// What instantiating an object template costs: a 200-object template (a root with 199 children,
// each with a pose and two components with designer values) built into a running scene, against
// parsing its JSON text with nlohmann alone. The first instantiate reads and parses the file;
// later ones build from what was kept.
//
// Counters:
//   first_vs_parse   first instantiate / parse alone; goal <= 1.5
//   parse_vs_kept    parse alone / a later instantiate; goal >= 10
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"

namespace {

constexpr int kObjects = 200;
constexpr const char* kTemplate = "Bench200";

std::string templateText() {
  std::string t = R"({"name": "Root", "components": [{"type": "Text", "fields": {"text": "root"}}], "children": [)";
  for (int k = 1; k < kObjects; ++k) {
    if (k > 1) t += ", ";
    const std::string n = std::to_string(k);
    t += R"({"name": "Part)" + n + R"(", "tag": "Prop", "position": [)" + n + ", 0.5, -" + n +
         R"(], "rotation": [0, )" + n + R"(, 0], "components": [{"type": "Text", "fields": {"text": "part )" + n +
         R"("}}, {"type": "Image", "fields": {"fillAmount": 0.5, "sprite": "spark"}}]})";
  }
  return t + "]}";
}

// A folder of assets holding the template, made once per process.
const std::string& assetRoot() {
  static const std::string root = [] {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("sg_template_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir + "/templates");
    std::ofstream(dir + "/templates/" + kTemplate + ".json") << templateText();
    return dir;
  }();
  return root;
}

using Clock = std::chrono::steady_clock;

// Seconds of each timed run, by benchmark, for the ratios (medians: the machine is shared).
std::vector<double>& runs(int which) {
  static std::vector<double> r[2];
  return r[which];
}
enum { kParse, kFirst };

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Bench {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  Bench() {
    rt.log().setEcho(false);
    rt.scenes().registerScene("Bench", [](sg::Scene&) {});
    rt.scenes().loadNow("Bench");
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
  // Gone as at the end of a frame, so the scene's lists stay short.
  void clear(sg::GameObject& made) {
    scene().destroy(made);
    scene().flushDestroys();
  }
};

bool wholeTree(const sg::GameObject* o) { return o != nullptr && o->children().size() == kObjects - 1; }

void BM_ParseTemplateJson(benchmark::State& state) {
  const std::string text = templateText();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
    runs(kParse).push_back(since(t0));
  }
}

void BM_InstantiateTemplateFirst(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    state.PauseTiming();
    sg::Assets assets(assetRoot());  // nothing kept yet
    state.ResumeTiming();
    const auto t0 = Clock::now();
    sg::GameObject* made = assets.instantiate(b.scene(), kTemplate, {}, {});
    runs(kFirst).push_back(since(t0));
    state.PauseTiming();
    if (!wholeTree(made)) {
      state.SkipWithError("the template did not build whole");
      break;
    }
    b.clear(*made);
    state.ResumeTiming();
  }
  if (!runs(kParse).empty()) state.counters["first_vs_parse"] = median(runs(kFirst)) / median(runs(kParse));
}

void BM_InstantiateTemplateKept(benchmark::State& state) {
  Bench b;
  sg::Assets assets(assetRoot());
  b.clear(*assets.instantiate(b.scene(), kTemplate, {}, {}));  // the first, outside the timing
  std::vector<double> kept;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    sg::GameObject* made = assets.instantiate(b.scene(), kTemplate, {}, {});
    kept.push_back(since(t0));
    state.PauseTiming();
    if (!wholeTree(made)) {
      state.SkipWithError("the template did not build whole");
      break;
    }
    b.clear(*made);
    state.ResumeTiming();
  }
  if (!runs(kParse).empty()) state.counters["parse_vs_kept"] = median(runs(kParse)) / median(kept);
}

BENCHMARK(BM_ParseTemplateJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiateTemplateFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiateTemplateKept)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(assetRoot());
  return 0;
}
