/*
 * Handles the buttons of the control-scheme panel. Picking a scheme goes through choose, which
 * puts up the loading panel, stores the choice and queues LategamePlay, which in turn asks
 * LoadingRotation to load the chosen level. Back swaps panels without storing a scheme.
 */
#include "frontend/control_selection.h"

#include "frontend/loading_rotation.h"
#include "frontend/main_menu_screens.h"
#include "frontend/panels.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"

SG_COMPONENT(ControlSelection) {
  using C = ControlSelection;
  t.field("LoadingMenuParent", &C::LoadingMenuParent)
      .field("LevelSelectionParent", &C::LevelSelectionParent)
      .field("ControlSelectionParent", &C::ControlSelectionParent)
      .field("TotalCoinsParent", &C::TotalCoinsParent)
      .method("OnButtonClick", &C::OnButtonClick)
      .method("LategamePlay", &C::LategamePlay);
}

using Screen = MainMenuScreens::MenuScreens;

void ControlSelection::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName == "JoyStickMode") {
    choose(1);
  } else if (ButtonName == "ButtonMode") {
    choose(2);
  } else if (ButtonName == "Back") {
    menu::click();
    menu::show(ControlSelectionParent, false);
    menu::show(LevelSelectionParent, true);
    MainMenuScreens::currentScreen = Screen::LevelSelectionMenu;
  }
}

void ControlSelection::choose(int selectionMode) {
  menu::click();
  menu::show(LoadingMenuParent, true);
  menu::show(ControlSelectionParent, false);
  menu::show(TotalCoinsParent, false);
  // 4.5 seconds pass before LategamePlay runs; the scheme, 1 for joystick or 2 for buttons, is
  // stored below in this same call, so it is in place before the level starts loading.
  invoke("LategamePlay", kLoadDelaySeconds);
  MainMenuScreens::currentScreen = Screen::loadingmenu;
  prefs().setInt(keys::kSelectionMode, selectionMode);
}

void ControlSelection::LategamePlay() { LoadingRotation::gameplay(scenes()); }
