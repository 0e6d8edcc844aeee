/*
 * Loads the level selection scene and two small hand-built ones, presses buttons and checks the
 * lock covers, the stored choice and the active scene. Unlock keys and logged ids count from 0,
 * while button names and the stored choice count from 1: Level3 depends on unlockLevel(2), logs id
 * 2 and stores 3. Tests write their unlock keys before loading, so the scene starts with them.
 */
#include "garage/select_level.h"

#include <gtest/gtest.h>

#include "garage/garage_test_support.h"
#include "progress/prefs_keys.h"

namespace {

struct LevelSelect : garage_test::SceneFixture {
  // The lock cover is the child named Level under each numbered button, and a visible cover means
  // locked.
  bool locked(int k) { return shown("Canvas/Levels/Level" + std::to_string(k) + "/Level"); }
};

TEST_F(LevelSelect, AFirstVisitOpensOnlyTheFirstLevel) {
  load("LevelSelection");
  EXPECT_EQ(rt().prefs().getInt(keys::unlockLevel(0), 0), keys::kUnlockedMarker);
  EXPECT_FALSE(locked(1));
  for (int k = 2; k <= 5; ++k) EXPECT_TRUE(locked(k));
  // A locked button has no listener: pressing it does nothing.
  click("Level2");
  // Runs a frame so that a scene change left for the next frame would show before the checks.
  rt().frames(1);
  EXPECT_EQ(rt().scenes().activeSceneName(), "LevelSelection");
  EXPECT_FALSE(rt().prefs().hasKey(keys::kSelectedLevel));
}

TEST_F(LevelSelect, TheFirstKeyIsSeededOnlyWhenMissing) {
  // Seeding depends on the key being present, not on its value: 5 is kept, and the first level
  // stays locked.
  rt().prefs().setInt(keys::unlockLevel(0), 5);
  load("LevelSelection");
  EXPECT_EQ(rt().prefs().getInt(keys::unlockLevel(0), 0), 5);
  EXPECT_TRUE(locked(1));
}

TEST_F(LevelSelect, PressingTheThirdButtonStoresThreeAndStartsTheRace) {
  rt().prefs().setInt(keys::unlockLevel(2), keys::kUnlockedMarker);
  load("LevelSelection");
  EXPECT_FALSE(locked(3));
  // Each button follows its own key, so opening the third level does not open the second.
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

TEST_F(LevelSelect, AButtonListedTwiceGetsTwoListenersForItsFirstPosition) {
  rt().scenes().registerScene("TwiceSelect", [](sg::Scene& s) {
    sg::GameObject* first = s.createObject("First");
    first->addComponent<sg::Button>();
    s.createObject("Level", first);
    sg::GameObject* other = s.createObject("Other");
    other->addComponent<sg::Button>();
    s.createObject("Level", other);
    auto* select = s.createObject("Select")->addComponent<SelectLevel>();
    select->Level = {first, other, first};
  });
  load("TwiceSelect");
  click("First");
  // Two listeners, both with the first position: two choices of level 1, one after the other.
  const std::string log = rt().log().joined();
  std::size_t lines = 0;
  for (std::size_t at = log.find("Button Id: 0"); at != std::string::npos; at = log.find("Button Id: 0", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u);
  // The repeated entry sits at position 2, but its id comes from the first match in the list,
  // which is 0.
  EXPECT_EQ(log.find("Button Id: 2"), std::string::npos);
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 1);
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
  // The skipped entry still takes up position 0, so Open is at position 1 and stores 2.
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 2);
}

}  // namespace
