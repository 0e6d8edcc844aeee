#pragma once
// The control-scheme panel: the player picks the on-screen joystick or the on-screen buttons for
// the stunt drive; the chosen level then loads behind the loading panel.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class ControlSelection : public sg::Component {
 public:
  static constexpr float kLoadDelaySeconds = 4.5f;

  sg::Handle<sg::GameObject> LoadingMenuParent;
  sg::Handle<sg::GameObject> LevelSelectionParent;
  sg::Handle<sg::GameObject> ControlSelectionParent;
  sg::Handle<sg::GameObject> TotalCoinsParent;

  // "JoyStickMode", "ButtonMode", "Back"; any other name does nothing.
  void OnButtonClick(const std::string& ButtonName);
  // The delayed call after a scheme was chosen: starts loading the chosen level.
  void LategamePlay();

 private:
  void choose(int selectionMode);
};
