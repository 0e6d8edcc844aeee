#pragma once
// The main menu's buttons and the credits panel of the one-scene menu.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

// Name of the setting that holds the more-games link (a store page of the publisher's games).
inline constexpr const char* kMoreGamesLinkSetting = "moreGames";

class MainMenu : public sg::Component {
 public:
  sg::Handle<sg::GameObject> MainMenuParent;
  sg::Handle<sg::GameObject> CreditsMenuParent;
  sg::Handle<sg::GameObject> StoreMunuParent;
  sg::Handle<sg::GameObject> PlayerSelectionmenuParent;

  // "Play", "More", "Review", "Credits", "Exit", "Store"; any other name does nothing.
  void OnButtunClick(const std::string& ButtonName);
};

class CreditsMenu : public sg::Component {
 public:
  sg::Handle<sg::GameObject> CreditsMenuParent;
  sg::Handle<sg::GameObject> MainMenuParent;

  // "Back" returns to the main menu without recording it as the screen.
  void OnButtonClick(const std::string& ButtonName);
};
