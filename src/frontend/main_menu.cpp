/*
 * Runs the main menu's buttons and the way back from the credits panel. Buttons are matched by
 * name; those that open a panel swap it with the main menu themselves and record it in
 * MainMenuScreens::currentScreen, the static state that MainMenuScreens::update compares with the
 * last handled screen. The link and exit buttons leave both the panels and the recorded screen
 * alone.
 */
#include "frontend/main_menu.h"

#include "frontend/main_menu_screens.h"
#include "frontend/panels.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"

SG_COMPONENT(MainMenu) {
  t.field("MainMenuParent", &MainMenu::MainMenuParent)
      .field("CreditsMenuParent", &MainMenu::CreditsMenuParent)
      .field("StoreMunuParent", &MainMenu::StoreMunuParent)
      .field("PlayerSelectionmenuParent", &MainMenu::PlayerSelectionmenuParent)
      .method("OnButtunClick", &MainMenu::OnButtunClick);
}

SG_COMPONENT(CreditsMenu) {
  t.field("CreditsMenuParent", &CreditsMenu::CreditsMenuParent)
      .field("MainMenuParent", &CreditsMenu::MainMenuParent)
      .method("OnButtonClick", &CreditsMenu::OnButtonClick);
}

using Screen = MainMenuScreens::MenuScreens;

void MainMenu::OnButtunClick(const std::string& ButtonName) {
  if (ButtonName == "Play") {
    log().line("Btn ");
    // Play sets normal speed again, whatever time scale was in force before.
    time().setTimeScale(1.0f);
    menu::click();
    menu::show(MainMenuParent, false);
    menu::show(PlayerSelectionmenuParent, true);
    MainMenuScreens::currentScreen = Screen::playerSelectionMenu;
  } else if (ButtonName == "More" || ButtonName == "Review") {
    // Both names open the same address, read from the settings at each click; an empty value is
    // logged and opens nothing, yet menu::click still runs.
    const std::string link = menu::setting(*this, kMoreGamesLinkSetting);
    if (link.empty())
      log().line(std::string("No more-games link: the settings have no ") + kMoreGamesLinkSetting);
    else
      device().openUrl(link);
    menu::click();
  } else if (ButtonName == "Credits") {
    menu::click();
    menu::show(MainMenuParent, false);
    menu::show(CreditsMenuParent, true);
    MainMenuScreens::currentScreen = Screen::CredtsMenu;
  } else if (ButtonName == "Exit") {
    menu::click();
    device().quit();
  } else if (ButtonName == "Store") {
    menu::show(StoreMunuParent, true);
    menu::show(MainMenuParent, false);
    menu::click();
    MainMenuScreens::currentScreen = Screen::StoreMenu;
  }
}

void CreditsMenu::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName != "Back") return;
  menu::show(CreditsMenuParent, false);
  menu::show(MainMenuParent, true);
  menu::click();
}
