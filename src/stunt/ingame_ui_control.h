#pragma once
// The stunt drive's run controller and heads-up display: the race clock, the chances and the
// nitrous bar; the in-race buttons (pause, resume, replay, home, play again, next level); and the
// two ends of a run: the level-complete menu at the finish line, which stores the best time and
// pays coins, and the game-over menu when the chances are used up.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/notification.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace stunt {

// Arguments of a run notification; the game raises its notifications without any.
struct EventArgs {};

// The run's class-wide notifications (sender, arguments), raised for an advertisement.
using RunNotification = sg::Notification<sg::Object*, const EventArgs*>;

// "{minutes}M:  {seconds}S:  {ms}Ms" of a time in seconds rounded to the millisecond (halves away
// from zero); whole hours are dropped. A negative time shows each part with its sign, a time that
// is not a number shows as 0.
std::string formatRaceTime(float seconds);
// The same written into `out`, whose room is reused: the HUD's clock changes every frame.
void formatRaceTime(float seconds, std::string& out);

}  // namespace stunt

class Zor_IngameUiControl : public sg::Component {
 public:
  // The level's HUD, set before its first frame.
  static sg::Handle<Zor_IngameUiControl> Static;
  // Raised 1 s after a run ends, for an advertisement.
  static stunt::RunNotification showAdsOnFinish;

  sg::Handle<sg::GameObject> Resumemenuparent;      // pause menu, holds the resume button
  sg::Handle<sg::GameObject> pausemenuparent;       // in-race overlay with the pause button
  sg::Handle<sg::GameObject> gameendmenuparent;     // game-over menu
  sg::Handle<sg::GameObject> gamefinishmenuparent;  // level-complete menu, carries GameEnd
  int ingamescore = 0;
  int chancesCount = 5;
  sg::Handle<sg::Text> Score;    // the race clock
  sg::Handle<sg::Text> chances;  // the chances left
  float startGameTime = 0.0f;
  float currentRaceTime = 0.0f;
  float BestRaceTime = 0.0f;
  // When set, the back key leaves for the main menu instead of pausing.
  bool isGemeOver = false;
  sg::Handle<sg::Image> NitrousBar;
  float nitrousEnergy = 1.0f;
  // Refill rate (/2000 per second) and boost drain rate (/300 per second).
  float nitrousReduceCount = 50.0f;
  sg::Handle<sg::GameObject> RetryButton;

  void start() override;
  void lateUpdate() override;

  // Every in-race button calls this with its own name.
  void OnbuttonClick(const std::string& buttonname);
  // The chances are used up: the game-over menu.
  void gameend();
  // The car reached the finish line: applause now, the result 0.3 s later.
  void GameFinishMenuActive();
  // The boost drain, for binding in a scene.
  void ReduceNitrousEnergy();

  bool menuActive() const { return ismenuactive_; }
  bool finishHandled() const { return doOnce_; }

 private:
  friend struct ZorIngameUiControlRegistration;

  void GameFinish();
  void lateDisplayAd();
  void AutoNitrousUpdate();
  void Time_IngameCount();
  void NuberofChancesDisplay();
  void addCoins(int amount);
  void clickSound();

  bool ismenuactive_ = false;
  bool doOnce_ = false;
};
