#include "stunt/ingame_ui_control.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "audio/sound_controller.h"
#include "ghost/ghosts.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"
#include "stunt/car.h"
#include "stunt/startpoint.h"

// ---- run notifications and the clock format -------------------------------------------------

namespace stunt {

namespace {

// n (at most three digits) in decimal with its sign, as std::to_chars writes it: the clock is
// written every frame.
char* writeSmall(char* at, long long n) {
  if (n < 0) *at++ = '-';
  const auto v = static_cast<unsigned>(n < 0 ? -n : n);
  if (v >= 100) *at++ = static_cast<char>('0' + v / 100);
  if (v >= 10) *at++ = static_cast<char>('0' + v / 10 % 10);
  *at++ = static_cast<char>('0' + v % 10);
  return at;
}

char* writeUnit(char* at, std::string_view unit) { return std::copy(unit.begin(), unit.end(), at); }

}  // namespace

void formatRaceTime(float seconds, std::string& out) {
  constexpr double kMsPerHour = 3600000.0;
  double ms = std::round(static_cast<double>(seconds) * 1000.0);  // halves away from zero
  if (!std::isfinite(ms)) ms = 0.0;
  // Hours are dropped; fmod keeps the sign, so each part of a negative time carries it.
  const auto inHour = static_cast<long long>(std::fmod(ms, kMsPerHour));
  char text[32];
  char* at = writeUnit(writeSmall(text, inHour / 60000), "M:  ");
  at = writeUnit(writeSmall(at, inHour / 1000 % 60), "S:  ");
  at = writeUnit(writeSmall(at, inHour % 1000), "Ms");
  out.assign(text, static_cast<std::size_t>(at - text));
}

std::string formatRaceTime(float seconds) {
  std::string out;
  formatRaceTime(seconds, out);
  return out;
}

}  // namespace stunt

// ---- the HUD ---------------------------------------------------------------------------------

sg::Handle<Zor_IngameUiControl> Zor_IngameUiControl::Static;
stunt::RunNotification Zor_IngameUiControl::showAdsOnFinish;

// Reaches the private run flags and the delayed calls for the registry.
struct ZorIngameUiControlRegistration {
  static void describe(sg::TypeBuilder<Zor_IngameUiControl>& t) {
    using Z = Zor_IngameUiControl;
    t.field("Resumemenuparent", &Z::Resumemenuparent)
        .field("pausemenuparent", &Z::pausemenuparent)
        .field("gameendmenuparent", &Z::gameendmenuparent)
        .field("gamefinishmenuparent", &Z::gamefinishmenuparent)
        .staticField("Static", &Z::Static)
        .classWide(&Z::showAdsOnFinish)
        .field("ingamescore", &Z::ingamescore)
        .field("chancesCount", &Z::chancesCount)
        .field("Score", &Z::Score)
        .field("chances", &Z::chances)
        .field("startGameTime", &Z::startGameTime)
        .field("currentRaceTime", &Z::currentRaceTime)
        .field("BestRaceTime", &Z::BestRaceTime)
        .field("isGemeOver", &Z::isGemeOver)
        .field("ismenuactive", &Z::ismenuactive_)
        .field("NitrousBar", &Z::NitrousBar)
        .field("nitrousEnergy", &Z::nitrousEnergy)
        .field("nitrousReduceCount", &Z::nitrousReduceCount)
        .field("RetryButton", &Z::RetryButton)
        .staticReadOnly("showAdsOnFinish", sg::FieldKind::Int,
                        [] { return sg::Value::ofInt(static_cast<long long>(Z::showAdsOnFinish.listenerCount())); })
        .field("doOnce", &Z::doOnce_)
        .method("OnbuttonClick", &Z::OnbuttonClick)
        .method("gameend", &Z::gameend)
        .method("GameFinishMenuActive", &Z::GameFinishMenuActive)
        .method("GameFinish", &Z::GameFinish)
        .method("lateDisplayAd", &Z::lateDisplayAd)
        .method("ReduceNitrousEnergy", &Z::ReduceNitrousEnergy);
  }
};

SG_COMPONENT(Zor_IngameUiControl) { ZorIngameUiControlRegistration::describe(t); }

namespace {
void show(const sg::Handle<sg::GameObject>& object, bool visible) {
  if (sg::GameObject* o = object.get()) o->setActive(visible);
}

SoundController* sound() { return SoundController::Static.get(); }
}  // namespace

void Zor_IngameUiControl::start() {
  Static = this;
  startGameTime = time().timeSinceLevelLoad();
  // A pause carried over from an earlier scene ends here.
  time().setTimeScale(1.0f);
  ismenuactive_ = false;
}

void Zor_IngameUiControl::lateUpdate() {
  Time_IngameCount();
  NuberofChancesDisplay();
  // The back key pauses and resumes like the buttons, but leaves the menu flag and the sounds
  // as they are.
  if (input().getKeyDown(sg::Key::Escape)) {
    if (isGemeOver) {
      // Leaving the level ends a pause, as every way out does.
      time().setTimeScale(1.0f);
      scenes().loadSceneAsync("MainMenu");
    } else if (time().timeScale() == 1.0f) {
      time().setTimeScale(0.0f);
      show(pausemenuparent, false);
      show(Resumemenuparent, true);
    } else if (time().timeScale() == 0.0f) {
      time().setTimeScale(1.0f);
      show(pausemenuparent, true);
      show(Resumemenuparent, false);
    }
  }
  if (!ismenuactive_) AutoNitrousUpdate();
}

void Zor_IngameUiControl::Time_IngameCount() {
  if (sg::Text* label = Score.get()) stunt::formatRaceTime(time().timeSinceLevelLoad() - startGameTime, label->text);
}

void Zor_IngameUiControl::NuberofChancesDisplay() {
  sg::Text* label = chances.get();
  if (label == nullptr) return;
  char digits[16];
  const std::string_view shown(
      digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, chancesCount).ptr - digits));
  if (label->text != shown) label->text.assign(shown);  // the same count every frame but a few
}

void Zor_IngameUiControl::AutoNitrousUpdate() {
  if (nitrousEnergy < 1.0f) {
    nitrousEnergy += (nitrousReduceCount / 2000.0f) * time().deltaTime();
  } else {
    nitrousEnergy = 1.0f;
  }
  // Shown as it is: a refill past 1 shows for one frame and is set to 1 on the next.
  if (sg::Image* bar = NitrousBar.get()) bar->fillAmount = nitrousEnergy;
}

void Zor_IngameUiControl::ReduceNitrousEnergy() {
  if (nitrousEnergy > 0.0f) nitrousEnergy -= (nitrousReduceCount / 300.0f) * time().deltaTime();
}

void Zor_IngameUiControl::clickSound() {
  if (SoundController* s = sound()) s->PlayClickSound();
}

void Zor_IngameUiControl::OnbuttonClick(const std::string& buttonname) {
  if (buttonname == "Pause") {
    ismenuactive_ = true;
    time().setTimeScale(0.0f);
    show(pausemenuparent, false);
    show(Resumemenuparent, true);
    clickSound();
    if (SoundController* s = sound()) s->muteSounds();
  } else if (buttonname == "Resume") {
    time().setTimeScale(1.0f);
    ismenuactive_ = false;
    show(Resumemenuparent, false);
    show(pausemenuparent, true);
    clickSound();
    if (SoundController* s = sound()) s->resetListner();
  } else if (buttonname == "Replay") {
    if (chancesCount < 1) return;
    chancesCount -= 1;
    const sg::Handle<Zor_IngameUiControl> self(this);
    if (Startpoint* sensor = Startpoint::Static.get()) sensor->Reset();
    if (!self) return;
    clickSound();
    if (chancesCount <= 0) show(RetryButton, false);
  } else if (buttonname == "Home") {
    clickSound();
    time().setTimeScale(1.0f);
    scenes().loadScene("MainMenu");
  } else if (buttonname == "PlayAgain") {
    time().setTimeScale(1.0f);
    scenes().loadScene(scenes().activeSceneName());
    clickSound();
    ismenuactive_ = false;
  } else if (buttonname == "NextLevel") {
    // The back key pauses the finished run too; the next scene must not start paused.
    time().setTimeScale(1.0f);
    scenes().loadScene(scenes().activeSceneIndex() + 1);
    show(Resumemenuparent, false);
    clickSound();
    ismenuactive_ = false;
  } else if (buttonname == "comingsoon") {
    time().setTimeScale(1.0f);
    scenes().loadSceneAsync("UpGradeLevel");
    clickSound();
  }
}

void Zor_IngameUiControl::gameend() {
  show(gameendmenuparent, true);
  show(pausemenuparent, false);
  if (SoundController* s = sound()) s->muteSounds();
  ismenuactive_ = true;
  invoke("lateDisplayAd", 1.0f);
}

void Zor_IngameUiControl::GameFinishMenuActive() {
  if (doOnce_) return;
  doOnce_ = true;
  if (SoundController* s = sound()) s->playSoundFromName("claps");
  invoke("GameFinish", 0.3f);
}

void Zor_IngameUiControl::addCoins(int amount) {
  // Straight into the store; a wallet on screen learns of it at its next refresh.
  prefs().setInt(keys::kTotalCoins, progress::saturatedAdd(prefs().getInt(keys::kTotalCoins, 0), amount));
}

void Zor_IngameUiControl::GameFinish() {
  currentRaceTime = time().timeSinceLevelLoad() - startGameTime;
  const std::string level = scenes().activeSceneName();
  const std::string bestKey = keys::bestTime(level);
  // An equal time is not a new best.
  const float best = prefs().getFloat(bestKey, 0.0f);
  if (!keys::isBestTime(best) || best > currentRaceTime) {
    // The new best time and the run's ghost reach the save together, or neither does.
    const Car* car = Car::Static.get();
    const GhostRecorder* recorder = car != nullptr ? car->gameObject().getComponent<GhostRecorder>() : nullptr;
    ghost::Run run;
    const std::span<const ghost::Sample> samples =
        recorder != nullptr ? recorder->finish(level, 0, currentRaceTime, run) : std::span<const ghost::Sample>();
    if (!samples.empty())
      ghost::storeBest(prefs(), run, samples, bestKey);
    else
      ghost::storeBestWithoutRun(prefs(), level, 0, bestKey, currentRaceTime);
    addCoins(100);
  }
  BestRaceTime = prefs().getFloat(bestKey, 0.0f);
  addCoins(10);
  show(gamefinishmenuparent, true);
  show(pausemenuparent, false);
  prefs().setInt(keys::levelFinished(level), 1);
  if (SoundController* s = sound()) s->muteSounds();
  ismenuactive_ = true;
  invoke("lateDisplayAd", 1.0f);
}

void Zor_IngameUiControl::lateDisplayAd() {
  if (showAdsOnFinish.hasListeners()) showAdsOnFinish.raise(nullptr, nullptr);
}
