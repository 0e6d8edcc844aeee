/*
 * Keeps the menu's recorded screen and reacts when it changes. Handlers elsewhere write
 * currentScreen; update compares it with lastScreen, handles a difference once and then copies it
 * over, so an unchanged screen ends the update at once. Both values are static and outlive the
 * scene, and start resets only currentScreen.
 */
#include "frontend/main_menu_screens.h"

#include "frontend/panels.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

using Screen = MainMenuScreens::MenuScreens;

Screen MainMenuScreens::currentScreen = Screen::mainmenu;
Screen MainMenuScreens::lastScreen = Screen::mainmenu;

namespace {
// By value: 8 is no screen.
const std::vector<std::string> kScreenNames = {"mainmenu",
                                               "playerSelectionMenu",
                                               "CredtsMenu",
                                               "ByPopupMenu",
                                               "UnSufficentCoinsMenu",
                                               "LevelSelectionMenu",
                                               "ControllSelection",
                                               "StoreMenu",
                                               "",
                                               "loadingmenu"};
}  // namespace

SG_COMPONENT(MainMenuScreens) {
  using M = MainMenuScreens;
  t.staticEnumField("currentScreen", &M::currentScreen, kScreenNames)
      .staticEnumField("lastScreen", &M::lastScreen, kScreenNames)
      .field("MainMenuParent", &M::MainMenuParent)
      .field("LoadingMenuParent", &M::LoadingMenuParent)
      .field("PlayerSelectionParent", &M::PlayerSelectionParent)
      .field("CredtsMenuParent", &M::CredtsMenuParent)
      .field("ByPopupMenuParent", &M::ByPopupMenuParent)
      .field("UnSufficentCoinsMenuParent", &M::UnSufficentCoinsMenuParent)
      .field("LevelSelectionMenuParent", &M::LevelSelectionMenuParent)
      .field("UnsufficentCoinsForPlayerselectionMenu", &M::UnsufficentCoinsForPlayerselectionMenu)
      .field("TotalCoinsParent", &M::TotalCoinsParent)
      .field("controllselectionParent", &M::controllselectionParent)
      .method("DeActive", &M::DeActive);
}

void MainMenuScreens::start() {
  currentScreen = Screen::mainmenu;
  // DeActive hides the main menu along with the other listed panels, so the show has to come after
  // it.
  DeActive();
  menu::show(MainMenuParent, true);
}

void MainMenuScreens::update() {
  if (currentScreen == lastScreen) return;
  const bool back = input().getKeyDown(sg::Key::Escape);
  const int screen = static_cast<int>(currentScreen);
  if (currentScreen == Screen::mainmenu) {
    if (back) {
      DeActive();
      menu::show(MainMenuParent, true);
      device().quit();
    }
  } else if (screen >= 1 && screen <= 7) {
    if (back) {
      DeActive();
      menu::show(MainMenuParent, true);
      // The copy at the end of update then marks this return as handled: from screen 5 with back
      // pressed, both values end at 0 and the next update stops at its first check.
      currentScreen = Screen::mainmenu;
    }
  } else if (currentScreen == Screen::loadingmenu) {
    // The back key has no effect in this branch. Hiding first clears whatever listed panel a
    // handler left open; the loading panel is in that list too, so it is shown afterwards.
    DeActive();
    menu::show(LoadingMenuParent, true);
  }
  lastScreen = currentScreen;
}

// A panel added to the menu must also be added to this list, or it stays visible when the state
// machine switches screens.
void MainMenuScreens::DeActive() {
  for (const auto* panel : {&MainMenuParent, &LoadingMenuParent, &PlayerSelectionParent, &CredtsMenuParent,
                            &ByPopupMenuParent, &UnSufficentCoinsMenuParent, &LevelSelectionMenuParent,
                            &UnsufficentCoinsForPlayerselectionMenu, &controllselectionParent})
    menu::show(*panel, false);
}
