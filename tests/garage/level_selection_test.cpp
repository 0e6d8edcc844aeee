/*
 * Checks how a level button becomes a scene name and what the panel does with it. The mapping is
 * tested alone first; the fixture then builds the panel among its neighbours and follows a click
 * to the chosen name, the current screen and the panel shown. The locks are a matter of their own:
 * each goes or stays by its level's key in the store, except that the first level's lock goes
 * regardless.
 */
#include "garage/level_selection.h"

#include "frontend/main_menu_screens.h"
#include "frontend/menu_test_support.h"

namespace {

using Screen = MainMenuScreens::MenuScreens;

TEST(LevelPanel, ButtonsChooseTheSceneName) {
  // Of the numbers tried, those from 3 to 9 share the third scene. An empty result means no level:
  // a number outside 1 to 9, a lower-case spelling, or another button.
  const std::pair<const char*, const char*> cases[] = {
      {"Level1", "Level1"},
      {"Level2", "Level2"},
      {"Level3", "Level3"},
      {"Level4", "Level3"},
      {"Level7", "Level3"},
      {"Level9", "Level3"},
      {"Level10", ""},
      {"Level0", ""},
      {"level1", ""},
      {"Back", ""},
      {"", ""},
  };
  for (const auto& [button, scene] : cases) EXPECT_EQ(levelSelection::sceneFor(button), scene) << button;
}

class LevelPanelFixture : public menu_test::MenuFixture {
 protected:
  void openPanel() {
    open([this](sg::Scene&) {
      garage = panel("PlayerSelection", false);
      display = panel("Display", false);
      levels = panel("LevelSelection");
      control = panel("ControlSelection", false);
      panelHandler = levels->addComponent<levelSelection>();
      panelHandler->PlayerSelectionMenu = garage;
      panelHandler->LevelSelectionParent = levels;
      panelHandler->playermeshobgects = display;
      panelHandler->controllselection_parent = control;
      for (const auto& [key, first] : locks) {
        // The object is named after the key, as in "LockLevel9", which is how the test looks it
        // up.
        auto* l = panel("Lock" + key, true, levels)->addComponent<LockLevels>();
        l->LocklevelName = key;
        l->isThisForLevel1 = first;
      }
    });
  }
  // Level key and first-level flag for each lock; fill this before openPanel, which builds the
  // locks from it.
  std::vector<std::pair<std::string, bool>> locks;
  levelSelection* panelHandler = nullptr;
  sg::GameObject *garage, *display, *levels, *control;
};

TEST_F(LevelPanelFixture, ALevelButtonChoosesItsSceneAndOpensTheControlPanel) {
  openPanel();
  panelHandler->OnButtonClick("Level7");
  EXPECT_EQ(levelSelection::levelName, "Level3");
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::ControllSelection);
  EXPECT_TRUE(shown(control));
  EXPECT_FALSE(shown(levels));
  EXPECT_EQ(clicks(), 1);
  // The first choice hid this panel, so it is shown again by hand for a second one.
  levels->setActive(true);
  panelHandler->OnButtonClick("Level2");
  EXPECT_EQ(levelSelection::levelName, "Level2");
}

TEST_F(LevelPanelFixture, BackReturnsToTheGarageWithItsDisplay) {
  openPanel();
  // levelName is class-wide; a known value here shows that neither Back nor an unknown button
  // rewrites it.
  levelSelection::levelName = "Level1";
  panelHandler->OnButtonClick("Back");
  EXPECT_EQ(levelSelection::levelName, "Level1");
  EXPECT_TRUE(shown(garage));
  EXPECT_TRUE(shown(display));
  EXPECT_FALSE(shown(levels));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::playerSelectionMenu);
  panelHandler->OnButtonClick("Level10");
  EXPECT_EQ(levelSelection::levelName, "Level1");
}

TEST_F(LevelPanelFixture, LocksGoForTheFirstLevelAndForFinishedLevels) {
  // The store is written before the panel opens, since the locks decide in their start frame.
  rt.prefs().setInt("Level1", 1);
  rt.prefs().setInt("Level3", -4);  // any value but 0 opens
  rt.prefs().setInt("Level4", 0);
  locks = {{"Level9", true}, {"Level1", false}, {"Level2", false}, {"Level3", false}, {"Level4", false}};
  openPanel();
  rt.frame();  // destroyed at the end of the start frame
  EXPECT_EQ(rt.scenes().findAny("LockLevel9"), nullptr) << "the first level's lock goes, even with its key empty";
  EXPECT_EQ(rt.scenes().findAny("LockLevel1"), nullptr);
  EXPECT_NE(rt.scenes().findAny("LockLevel2"), nullptr) << "no key: the lock stays";
  EXPECT_EQ(rt.scenes().findAny("LockLevel3"), nullptr);
  EXPECT_NE(rt.scenes().findAny("LockLevel4"), nullptr);
}

}  // namespace
