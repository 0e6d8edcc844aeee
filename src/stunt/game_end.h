#pragma once
// The level-complete panel: shows the run's final time and the level's best time, brings in the
// panel's buttons and marks the level finished.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"
#include "stunt/ingame_ui_control.h"

class GameEnd : public sg::Component {
 public:
  // The level-complete panel, set before its first frame.
  static sg::Handle<GameEnd> Static;
  // Raised by the delayed call "lateShow", for an advertisement.
  static stunt::RunNotification showAds;

  sg::Handle<sg::Text> finalTime;
  sg::Handle<sg::Text> bestTime;
  sg::Handle<sg::GameObject> buttonGroup;

  void start() override;
  void update() override;

  // Shows the HUD's run time in the final-time label.
  void FinalTime();
  void showButtons();
  void lateShow();
};
