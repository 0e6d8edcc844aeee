#pragma once
// The checkpoint race's popups and buttons: pause, resume, restart, next level and home. Raising
// the level-complete popup opens the next level in the level select.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class GameUiController : public sg::Component {
 public:
  sg::Handle<sg::GameObject> PauseMenu;
  sg::Handle<sg::GameObject> GameOverMenu;
  sg::Handle<sg::GameObject> GameCompletMenu;
  // The level-complete popup's next-level button, hidden when no level follows; optional.
  sg::Handle<sg::GameObject> NextLevelButton;

  void ActivePausePopUp();
  void ActiveGameCompletePopUp();
  void ActiveGameOverPopUp();
  void OnClickPause();
  void OnClickResume();
  void OnClickRestart();
  void OnClickNextLevel();
  void OnClickHome();

 private:
  void requestInterstitial();
  void switchCamera(bool on);
  bool cameraOn();

  // A pause is open; the kit camera's state from before it, which the resume gives back (the
  // finish camera has it switched off).
  bool paused_ = false;
  bool cameraBeforePause_ = true;
};
