#include "garage/select_level.h"

#include <gtest/gtest.h>

#include "garage/garage_test_support.h"
#include "progress/prefs_keys.h"

namespace {

struct LevelSelect : garage_test::SceneFixture {
  bool locked(int k) { return shown("Canvas/Levels/Level" + std::to_string(k) + "/Level"); }
};

TEST_F(LevelSelect, AFirstVisitOpensOnlyTheFirstLevel) {
  load("LevelSelection");
  EXPECT_EQ(rt().prefs().getInt(keys::unlockLevel(0), 0), keys::kUnlockedMarker);
  EXPECT_FALSE(locked(1));
  for (int k = 2; k <= 5; ++k) EXPECT_TRUE(locked(k));
  // A locked button has no listener: pressing it does nothing.
  click("Level2");
  rt().frames(1);
  EXPECT_EQ(rt().scenes().activeSceneName(), "LevelSelection");
  EXPECT_FALSE(rt().prefs().hasKey(keys::kSelectedLevel));
}

TEST_F(LevelSelect, TheFirstKeyIsSeededOnlyWhenMissing) {
  rt().prefs().setInt(keys::unlockLevel(0), 5);
  load("LevelSelection");
  EXPECT_EQ(rt().prefs().getInt(keys::unlockLevel(0), 0), 5);
  EXPECT_TRUE(locked(1));
}

TEST_F(LevelSelect, PressingTheThirdButtonStoresThreeAndStartsTheRace) {
  rt().prefs().setInt(keys::unlockLevel(2), keys::kUnlockedMarker);
  load("LevelSelection");
  EXPECT_FALSE(locked(3));
  EXPECT_TRUE(locked(2));
  click("Level3");
  EXPECT_EQ(rt().log().last(), "Button Id: 2");
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 3);
  EXPECT_EQ(rt().scenes().activeSceneName(), "GamePlay");
}

TEST_F(LevelSelect, BackGoesToTheStatsGarage) {
  load("LevelSelection");
  click("Back");
  EXPECT_EQ(rt().scenes().activeSceneName(), "CarSelection");
}

TEST_F(LevelSelect, AnEntryWithoutCoverOrButtonIsNamedInTheLogAndSkipped) {
  rt().prefs().setInt(keys::unlockLevel(1), keys::kUnlockedMarker);
  rt().scenes().registerScene("BrokenSelect", [](sg::Scene& s) {
    sg::GameObject* plain = s.createObject("Plain");  // neither a cover nor a button
    sg::GameObject* open = s.createObject("Open");
    open->addComponent<sg::Button>();
    auto* select = s.createObject("Select")->addComponent<SelectLevel>();
    select->Level = {plain, open};
  });
  load("BrokenSelect");
  const std::string log = rt().log().joined();
  EXPECT_NE(log.find("level entry \"Plain\" has no button"), std::string::npos);
  EXPECT_NE(log.find("level button \"Open\" has no lock cover \"Level\""), std::string::npos);
  click("Open");
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 2);
}

}  // namespace
