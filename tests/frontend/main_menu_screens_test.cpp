/*
 * Checks the main menu's screen state machine together with the button handlers that feed it. A
 * handler or a test writes the static currentScreen, and on the next frame MainMenuScreens
 * compares it with lastScreen, reacts once if they differ and records the new value. Most checks
 * therefore depend on which frame a change or a key press falls in. openMenu() has to come first,
 * since it builds the panels and fills the fixture's pointers.
 */
#include "frontend/main_menu_screens.h"

#include "frontend/control_selection.h"
#include "frontend/main_menu.h"
#include "frontend/menu_test_support.h"
#include "garage/level_selection.h"
#include "platform/core/scene_manager.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

namespace {

using Screen = MainMenuScreens::MenuScreens;

// The menu's panels, the state machine and the handlers of the main menu, the credits and the
// control-scheme panel, wired as the menu scene wires them.
class ScreensFixture : public menu_test::MenuFixture {
 protected:
  void openMenu() {
    open([this](sg::Scene& s) {
      mainMenu = panel("MainMenu");
      loading = panel("Loading");
      garage = panel("PlayerSelection");
      credits = panel("Credits");
      buyPopUp = panel("BuyPopUp");
      unsufficent = panel("UnsufficentCoins");
      levels = panel("LevelSelection");
      garagePopUp = panel("UnsufficentCoinsForPlayerselection");
      control = panel("ControlSelection");
      // Only MainMenu gets the store panel. The state machine has no pointer to it, so its hiding
      // does not reach the store and listed() leaves it out.
      store = panel("Store", false);
      screens = s.createObject("MenuScreens")->addComponent<MainMenuScreens>();
      screens->MainMenuParent = mainMenu;
      screens->LoadingMenuParent = loading;
      screens->PlayerSelectionParent = garage;
      screens->CredtsMenuParent = credits;
      screens->ByPopupMenuParent = buyPopUp;
      screens->UnSufficentCoinsMenuParent = unsufficent;
      screens->LevelSelectionMenuParent = levels;
      screens->UnsufficentCoinsForPlayerselectionMenu = garagePopUp;
      // Looked up, not created here, so the fixture's open must have made the coin display before
      // this builder runs.
      screens->TotalCoinsParent = s.findAny("CoinDisplay");
      screens->controllselectionParent = control;
      menu = mainMenu->addComponent<MainMenu>();
      menu->MainMenuParent = mainMenu;
      menu->CreditsMenuParent = credits;
      menu->StoreMunuParent = store;
      menu->PlayerSelectionmenuParent = garage;
      creditsMenu = credits->addComponent<CreditsMenu>();
      creditsMenu->CreditsMenuParent = credits;
      creditsMenu->MainMenuParent = mainMenu;
      controls = control->addComponent<ControlSelection>();
      controls->LoadingMenuParent = loading;
      controls->LevelSelectionParent = levels;
      controls->ControlSelectionParent = control;
      controls->TotalCoinsParent = s.findAny("CoinDisplay");
    });
  }
  std::vector<sg::GameObject*> listed() {
    return {mainMenu, loading, garage, credits, buyPopUp, unsufficent, levels, garagePopUp, control};
  }
  // Only the press is queued and no frame is run, so the caller's next frame sees the key together
  // with a change of currentScreen. No release is needed, unlike for the menu's prompts.
  void backKeyNextFrame() { rt.input().queueKeyDown(sg::Key::Escape); }

  MainMenuScreens* screens = nullptr;
  MainMenu* menu = nullptr;
  CreditsMenu* creditsMenu = nullptr;
  ControlSelection* controls = nullptr;
  // These hold no valid address until openMenu() has run, and a second openMenu() points them at
  // the new scene's objects.
  sg::GameObject *mainMenu, *loading, *garage, *credits, *buyPopUp, *unsufficent, *levels, *garagePopUp, *control,
      *store;
};

TEST_F(ScreensFixture, StartRecordsTheMainMenuAndShowsOnlyIt) {
  // The statics outlive a scene, so both start on another screen to prove that the menu's start
  // overwrites what was left there.
  MainMenuScreens::currentScreen = Screen::loadingmenu;
  MainMenuScreens::lastScreen = Screen::loadingmenu;
  openMenu();
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::mainmenu);
  for (sg::GameObject* p : listed()) EXPECT_EQ(shown(p), p == mainMenu) << p->name();
  EXPECT_TRUE(shown(rt.scenes().findAny("CoinDisplay"))) << "the coin display is not in the list";
}

TEST_F(ScreensFixture, LoadingPanelShowsOnceOnTheFrameAfterTheChange) {
  openMenu();
  MainMenuScreens::currentScreen = Screen::loadingmenu;
  rt.frame();
  for (sg::GameObject* p : listed()) EXPECT_EQ(shown(p), p == loading) << p->name();
  EXPECT_EQ(MainMenuScreens::lastScreen, Screen::loadingmenu);
  // Acted once: a panel shown afterwards stays.
  credits->setActive(true);
  rt.frames(3);
  EXPECT_TRUE(shown(credits));
}

TEST_F(ScreensFixture, BackKeyIsAnsweredOnlyOnTheFrameOfAChange) {
  openMenu();
  struct Case {
    Screen screen;
    bool backReturnsToMenu;  // false: the screen ignores the back key
  };
  const Case cases[] = {
      {Screen::playerSelectionMenu, true}, {Screen::CredtsMenu, true},
      {Screen::ByPopupMenu, true},         {Screen::UnSufficentCoinsMenu, true},
      {Screen::LevelSelectionMenu, true},  {Screen::ControllSelection, true},
      {Screen::StoreMenu, true},           {static_cast<Screen>(8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    // Recording the main menu and running a frame brings lastScreen back to it, so that the case's
    // screen counts as a change.
    MainMenuScreens::currentScreen = Screen::mainmenu;
    rt.frame();
    // Set by hand to the opposite of what the back key does. For CredtsMenu the key must show
    // mainMenu, hide levels and record mainmenu; for value 8 both panels stay as set here and
    // currentScreen stays 8.
    mainMenu->setActive(false);
    levels->setActive(true);
    MainMenuScreens::currentScreen = c.screen;
    backKeyNextFrame();
    rt.frame();
    EXPECT_EQ(shown(mainMenu), c.backReturnsToMenu);
    EXPECT_EQ(shown(levels), !c.backReturnsToMenu);
    EXPECT_EQ(MainMenuScreens::currentScreen, c.backReturnsToMenu ? Screen::mainmenu : c.screen);
    // The key that returns to the main menu must not be taken again there as a request to quit.
    EXPECT_FALSE(rt.device().hasQuit());
  }
  // A frame after the change the back key goes unanswered here.
  MainMenuScreens::currentScreen = Screen::StoreMenu;
  // This frame uses up the change without a key, so the press queued below finds nothing new to
  // react to.
  rt.frame();
  levels->setActive(true);
  backKeyNextFrame();
  rt.frame();
  EXPECT_TRUE(shown(levels));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::StoreMenu);
}

TEST_F(ScreensFixture, BackKeyQuitsOnlyOnTheFrameTheMainMenuIsRecorded) {
  openMenu();
  backKeyNextFrame();
  rt.frames(3);
  EXPECT_FALSE(rt.device().hasQuit()) << "the main menu has been shown for frames: the prompts answer";
  MainMenuScreens::currentScreen = Screen::CredtsMenu;
  // Without this frame lastScreen would still be mainmenu, and going back to it would be no
  // change, so the key would not quit.
  rt.frame();
  MainMenuScreens::currentScreen = Screen::mainmenu;
  backKeyNextFrame();
  rt.frame();
  EXPECT_TRUE(rt.device().hasQuit());
  EXPECT_TRUE(shown(mainMenu));
}

TEST_F(ScreensFixture, RecordingTheHandledScreenAgainCausesNoReaction) {
  openMenu();
  MainMenuScreens::currentScreen = Screen::loadingmenu;
  // With both values equal the next frame sees no difference, although no frame has handled the
  // loading screen.
  MainMenuScreens::lastScreen = Screen::loadingmenu;
  rt.frame();
  EXPECT_FALSE(shown(loading)) << "no loading panel without a change";
  EXPECT_TRUE(shown(mainMenu));
}

TEST_F(ScreensFixture, MainMenuButtons) {
  rt.settings().set(kMoreGamesLinkSetting, "https://example.org/our-games");
  openMenu();
  rt.time().setTimeScale(0.0f);
  menu->OnButtunClick("Play");
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
  EXPECT_EQ(rt.log().last(), "Btn ");
  EXPECT_TRUE(shown(garage));
  EXPECT_FALSE(shown(mainMenu));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::playerSelectionMenu);
  EXPECT_EQ(clicks(), 1);

  for (const char* name : {"More", "Review"}) {
    // Clears the last address, because both buttons open the same one and Review could otherwise
    // pass on what More left behind.
    rt.device().openUrl("");
    menu->OnButtunClick(name);
    EXPECT_EQ(rt.device().lastUrl(), "https://example.org/our-games") << name;
  }
  menu->OnButtunClick("Store");
  EXPECT_TRUE(shown(store));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::StoreMenu);
  menu->OnButtunClick("Credits");
  EXPECT_TRUE(shown(credits));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::CredtsMenu);
  creditsMenu->OnButtonClick("Back");
  EXPECT_TRUE(shown(mainMenu));
  EXPECT_FALSE(shown(credits));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::CredtsMenu) << "credits Back records no screen";

  const int before = clicks();
  // Names are matched exactly: a different case, an empty name or a trailing space finds no entry
  // and plays no click.
  for (const char* name : {"play", "", "Options", "Exit "}) menu->OnButtunClick(name);
  creditsMenu->OnButtonClick("back");
  EXPECT_EQ(clicks(), before) << "names not in the table do nothing";
  menu->OnButtunClick("Exit");
  EXPECT_TRUE(rt.device().hasQuit());
}

TEST_F(ScreensFixture, MoreGamesWithoutALinkSettingOpensNothing) {
  openMenu();
  menu->OnButtunClick("More");
  EXPECT_EQ(rt.device().urlsOpened(), 0);
  EXPECT_NE(rt.log().last().find("moreGames"), std::string::npos) << rt.log().last();
}

TEST_F(ScreensFixture, ControlSchemeIsStoredAtOnceAndTheLevelLoads45SecondsLater) {
  rt.scenes().registerScene("Level3", [](sg::Scene& s) { s.createObject("Road"); });
  openMenu();
  levelSelection::levelName = "Level3";
  for (const auto& [button, mode] : {std::pair{"JoyStickMode", 1}, std::pair{"ButtonMode", 2}}) {
    SCOPED_TRACE(button);
    // The first pass ends in Level3, so the second has to build the menu again before it can press
    // a button.
    if (rt.scenes().activeSceneName() != "Menu") openMenu();
    controls->OnButtonClick(button);
    EXPECT_EQ(rt.prefs().getInt("selectionMode", 0), mode);
    EXPECT_EQ(MainMenuScreens::currentScreen, Screen::loadingmenu);
    EXPECT_TRUE(shown(loading));
    // The handler's own panel is hidden from here on, yet the load below must still come, so the
    // delay may not depend on the panel being active.
    EXPECT_FALSE(shown(control));
    EXPECT_FALSE(shown(rt.scenes().findAny("CoinDisplay")));
    // At 60 frames a second 4.5 s is 270 frames: 269 stop just short of it, and the two frames
    // below make 271, just past it.
    rt.frames(269);  // 4.48 s
    EXPECT_FALSE(rt.scenes().loadPending());
    rt.frames(2);
    EXPECT_TRUE(rt.scenes().loadPending()) << "loading in the background";
    EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
    rt.frames(sg::SceneManager::kBackgroundLoadFrames + 1);
    EXPECT_EQ(rt.scenes().activeSceneName(), "Level3");
  }
}

TEST_F(ScreensFixture, ControlPanelBackReturnsToTheLevelPanel) {
  openMenu();
  controls->OnButtonClick("Back");
  EXPECT_TRUE(shown(levels));
  EXPECT_FALSE(shown(control));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::LevelSelectionMenu);
  controls->OnButtonClick("joystickmode");
  // hasKey tells a scheme that was never stored from a stored 0, which getInt with a default of 0
  // could not.
  EXPECT_FALSE(rt.prefs().hasKey("selectionMode"));
}

}  // namespace
