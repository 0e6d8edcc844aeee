/*
 * Turns a level button into a scene name, keeps it in the static levelName and moves the menu on
 * to the control choice, while Back returns to the garage and its vehicle meshes.
 * MainMenuScreens::currentScreen is set along with the panels, so the two must be changed
 * together. Each lock overlay decides once, in start(), whether it stays.
 */
#include "garage/level_selection.h"

#include "frontend/main_menu_screens.h"
#include "frontend/panels.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"

std::string levelSelection::levelName;

SG_COMPONENT(levelSelection) {
  using L = levelSelection;
  t.staticField("levelName", &L::levelName)
      .field("PlayerSelectionMenu", &L::PlayerSelectionMenu)
      .field("LevelSelectionParent", &L::LevelSelectionParent)
      .field("playermeshobgects", &L::playermeshobgects)
      .field("controllselection_parent", &L::controllselection_parent)
      .method("OnButtonClick", &L::OnButtonClick);
}

SG_COMPONENT(LockLevels) {
  t.field("LocklevelName", &LockLevels::LocklevelName).field("isThisForLevel1", &LockLevels::isThisForLevel1);
}

using Screen = MainMenuScreens::MenuScreens;

// Names are matched exactly: "Level7" has six characters and a last digit from 4 to 9, so it gives
// "Level3", while "Level10" has seven and gives an empty name.
std::string levelSelection::sceneFor(const std::string& buttonName) {
  if (buttonName == "Level1" || buttonName == "Level2" || buttonName == "Level3") return buttonName;
  // The buttons past the last built level all lead into the last one.
  if (buttonName.size() == 6 && buttonName.rfind("Level", 0) == 0 && buttonName[5] >= '4' && buttonName[5] <= '9')
    return "Level3";
  return {};
}

void levelSelection::OnButtonClick(const std::string& ButtonName) {
  if (const std::string scene = sceneFor(ButtonName); !scene.empty()) {
    levelName = scene;
    menu::click();
    menu::show(controllselection_parent, true);
    menu::show(LevelSelectionParent, false);
    MainMenuScreens::currentScreen = Screen::ControllSelection;
  } else if (ButtonName == "Back") {
    menu::show(LevelSelectionParent, false);
    menu::show(PlayerSelectionMenu, true);
    menu::click();
    MainMenuScreens::currentScreen = Screen::playerSelectionMenu;
    menu::show(playermeshobgects, true);
  }
}

void LockLevels::start() {
  // A missing key reads as 0 and keeps the lock in place.
  if (isThisForLevel1 || prefs().getInt(LocklevelName, 0) != 0) destroy(gameObject());
}
