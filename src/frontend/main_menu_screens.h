#pragma once
// The one-scene menu's screen state: every panel of the menu is an object of one scene; the
// handlers switch panels themselves and record the new screen here. Once per change of the
// recorded screen the state machine shows the loading panel, or answers the back key.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class MainMenuScreens : public sg::Component {
 public:
  enum class MenuScreens : int {
    mainmenu = 0,
    playerSelectionMenu = 1,
    CredtsMenu = 2,
    ByPopupMenu = 3,
    UnSufficentCoinsMenu = 4,
    LevelSelectionMenu = 5,
    ControllSelection = 6,
    StoreMenu = 7,
    loadingmenu = 9,
  };

  // Kept for the whole run, across scene loads; never stored.
  static MenuScreens currentScreen;  // the screen the handlers recorded last
  static MenuScreens lastScreen;     // the screen the state machine handled last

  sg::Handle<sg::GameObject> MainMenuParent;
  sg::Handle<sg::GameObject> LoadingMenuParent;
  sg::Handle<sg::GameObject> PlayerSelectionParent;
  sg::Handle<sg::GameObject> CredtsMenuParent;
  sg::Handle<sg::GameObject> ByPopupMenuParent;
  sg::Handle<sg::GameObject> UnSufficentCoinsMenuParent;
  sg::Handle<sg::GameObject> LevelSelectionMenuParent;
  sg::Handle<sg::GameObject> UnsufficentCoinsForPlayerselectionMenu;
  sg::Handle<sg::GameObject> TotalCoinsParent;
  sg::Handle<sg::GameObject> controllselectionParent;

  void start() override;
  void update() override;

  // Hides every panel of the list (not the coin display, the store, the bonus or the prompts).
  void DeActive();
};
