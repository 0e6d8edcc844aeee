/*
 * Turns button clicks and the race's outcome into popups, saved progress and scene loads. The
 * saved level number links it to GameManager: the next-level button only raises that number and
 * reloads the scene, and the new race reads it at its start. Pausing sets the time scale to 0, so
 * resume, restart and home each set it back to 1.
 */
#include "race/game_ui_controller.h"

#include <string>

#include "ads/ad_caller.h"
#include "platform/core/scene_manager.h"
#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle_kit/kit_camera.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

SG_COMPONENT(GameUiController) {
  t.field("PauseMenu", &GameUiController::PauseMenu)
      .field("GameOverMenu", &GameUiController::GameOverMenu)
      .field("GameCompletMenu", &GameUiController::GameCompletMenu)
      .field("NextLevelButton", &GameUiController::NextLevelButton)
      .method("ActivePausePopUp", &GameUiController::ActivePausePopUp)
      .method("ActiveGameCompletePopUp", &GameUiController::ActiveGameCompletePopUp)
      .method("ActiveGameOverPopUp", &GameUiController::ActiveGameOverPopUp)
      .method("OnClickPause", &GameUiController::OnClickPause)
      .method("OnClickResume", &GameUiController::OnClickResume)
      .method("OnClickRestart", &GameUiController::OnClickRestart)
      .method("OnClickNextLevel", &GameUiController::OnClickNextLevel)
      .method("OnClickHome", &GameUiController::OnClickHome);
}

namespace {
void show(const sg::Handle<sg::GameObject>& h, bool on) {
  if (sg::GameObject* o = h.get()) o->setActive(on);
}
}  // namespace

void GameUiController::requestInterstitial() {
  if (AdCaller* ads = scenes().findObjectOfType<AdCaller>()) ads->PyloAd();
}

void GameUiController::switchCamera(bool on) {
  if (auto* cam = scenes().findObjectOfType<sg::KitCamera>()) cam->setEnabled(on);
}

bool GameUiController::cameraOn() {
  const auto* cam = scenes().findObjectOfType<sg::KitCamera>();
  return cam && cam->enabled();
}

void GameUiController::ActivePausePopUp() { show(PauseMenu, true); }

// Relies on the saved level being the one played, which GameManager::loadTrack ensures by saving
// its fallback. Finishing level 3 marks level 3's key, and the next-level button appears only if a
// "Level 4" template exists. The button is set before the menu is shown, and RaceHud reads it
// then.
void GameUiController::ActiveGameCompletePopUp() {
  requestInterstitial();
  const int level = prefs().getInt(keys::kSelectedLevel, 0);
  prefs().setInt(keys::unlockLevel(level), keys::kUnlockedMarker);
  // After the last level there is nothing to go on to.
  show(NextLevelButton, services().hasTemplate("Level " + std::to_string(progress::saturatedAdd(level, 1))));
  show(GameCompletMenu, true);
}

void GameUiController::ActiveGameOverPopUp() { show(GameOverMenu, true); }

void GameUiController::OnClickPause() {
  requestInterstitial();
  // Only the first click records the camera. A second one while paused would find it already
  // switched off below and make the resume leave it off.
  if (!paused_) cameraBeforePause_ = cameraOn();
  paused_ = true;
  switchCamera(false);
  show(PauseMenu, true);
  time().setTimeScale(0.0f);
}

void GameUiController::OnClickResume() {
  show(PauseMenu, false);
  // The camera as it was before the pause: a resume during the finish keeps it circling.
  switchCamera(paused_ ? cameraBeforePause_ : true);
  paused_ = false;
  time().setTimeScale(1.0f);
}

void GameUiController::OnClickRestart() {
  time().setTimeScale(1.0f);
  scenes().loadScene(scenes().activeSceneName());
}

void GameUiController::OnClickNextLevel() {
  // Must be saved before the reload, because GameManager::start picks its level from this value.
  prefs().setInt(keys::kSelectedLevel, progress::saturatedAdd(prefs().getInt(keys::kSelectedLevel, 0), 1));
  OnClickRestart();
}

void GameUiController::OnClickHome() {
  // Home can be reached from the pause menu with time stopped, so the scale is restored before
  // leaving.
  time().setTimeScale(1.0f);
  requestInterstitial();
  scenes().loadScene("MainMenu");
}
