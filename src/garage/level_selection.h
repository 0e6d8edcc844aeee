#pragma once
// The level panel of the one-scene menu: nine level buttons choose the stunt level scene to load,
// then the control-scheme panel opens. Lock overlays over the buttons remove themselves once the
// level they wait for has been finished.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class levelSelection : public sg::Component {
 public:
  // The level scene chosen last, read by the loading panel; kept for the whole run.
  static std::string levelName;

  sg::Handle<sg::GameObject> PlayerSelectionMenu;
  sg::Handle<sg::GameObject> LevelSelectionParent;
  sg::Handle<sg::GameObject> playermeshobgects;
  sg::Handle<sg::GameObject> controllselection_parent;

  // "Level1" to "Level9" and "Back"; any other name does nothing.
  void OnButtonClick(const std::string& ButtonName);

  // The level scene a level button chooses, or "" for a name that is no level button.
  static std::string sceneFor(const std::string& buttonName);
};

class LockLevels : public sg::Component {
 public:
  // The preferences key whose non-zero value opens this lock: a level scene's name, which the
  // stunt finish stores.
  std::string LocklevelName;
  bool isThisForLevel1 = false;

  void start() override;
};
