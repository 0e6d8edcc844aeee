// What a toast costs the game's main thread: a request handed to Android's UI thread and waited
// for until it is displayed, against the same request off Android (which does nothing). And what
// the ad services cost an idle frame once they have started: a frame of a scene that holds them
// against a frame of an empty scene.
#include <benchmark/benchmark.h>

#include <string>

#include "ads/admob_intilization.h"
#include "ads/watch_video.h"
#include "device/toast_message.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

bool boot(sg::Runtime& rt, bool withServices) {
  rt.log().setEcho(false);
  rt.scenes().setSceneList({"Bench"});
  rt.scenes().registerScene("Bench", [withServices](sg::Scene& s) {
    if (!withServices) return;
    sg::GameObject* o = s.createObject("Services");
    o->addComponent<AdmobIntilization>();
    o->addComponent<WatchVideo>();
    o->addComponent<ToastMessage>();
  });
  if (!rt.scenes().loadNow("Bench")) return false;
  rt.frames(3);  // the services start and their loads complete
  return true;
}

void toasts(benchmark::State& state, sg::DevicePlatform platform) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  if (!boot(rt, true)) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  rt.device().setPlatform(platform);
  for (auto _ : state) {
    ToastMessage::ShowToastMessage("Rewarded Ad Showed Give Reward");
    rt.syncAndroid();
  }
  const auto shown = rt.simulatedAndroid().displayedToasts().size();
  const auto want = platform == sg::DevicePlatform::Android ? static_cast<std::size_t>(state.iterations()) : 0u;
  if (shown != want) state.SkipWithError("the UI thread did not display every toast once");
  rt.log().clear();
}

void BM_ToastToTheUiThread(benchmark::State& state) { toasts(state, sg::DevicePlatform::Android); }
BENCHMARK(BM_ToastToTheUiThread);

void BM_ToastOffAndroid(benchmark::State& state) { toasts(state, sg::DevicePlatform::Desktop); }
BENCHMARK(BM_ToastOffAndroid);

void idleFrames(benchmark::State& state, bool withServices) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  if (!boot(rt, withServices)) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  for (auto _ : state) rt.frame();
}

void BM_IdleFrameWithAdServices(benchmark::State& state) { idleFrames(state, true); }
BENCHMARK(BM_IdleFrameWithAdServices);

void BM_IdleFrameEmptyScene(benchmark::State& state) { idleFrames(state, false); }
BENCHMARK(BM_IdleFrameEmptyScene);

}  // namespace

BENCHMARK_MAIN();
