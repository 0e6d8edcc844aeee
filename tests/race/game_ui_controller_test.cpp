/*
 * Calls the race menu's button handlers and popups directly and checks time scale, camera, popup
 * visibility, stored progress and ad requests. Pausing sets the time scale to 0, and resume,
 * restart and home must each bring it back to 1. Scene changes are checked after one or two
 * further frames.
 */
#include "race/game_ui_controller.h"

#include <gtest/gtest.h>

#include "ads/ad_caller.h"
#include "race/race_test_support.h"

namespace {

using race_test::RaceFixture;

// Reads a running total, so an expected number covers the requests made so far; a scene holding an
// AdCaller must be loaded.
int adRequests(sg::Runtime& rt) { return rt.scenes().findObjectOfType<AdCaller>()->requests(); }

TEST_F(RaceFixture, PauseStopsTimeAndTheCameraAndResumeRestoresBoth) {
  race();
  EXPECT_EQ(rt().scenes().findObjectOfType<AdCaller>()->preference, Adspref::none);
  EXPECT_EQ(adRequests(rt()), 0);  // preference none: nothing at start
  ui().OnClickPause();
  EXPECT_EQ(adRequests(rt()), 1);
  EXPECT_FLOAT_EQ(rt().time().timeScale(), 0.0f);
  EXPECT_FALSE(camera().enabled());
  EXPECT_TRUE(shown("HUD/PauseMenu"));
  ui().OnClickResume();
  EXPECT_FLOAT_EQ(rt().time().timeScale(), 1.0f);
  EXPECT_TRUE(camera().enabled());
  EXPECT_FALSE(shown("HUD/PauseMenu"));
  EXPECT_EQ(adRequests(rt()), 1);
}

TEST_F(RaceFixture, PausedFinishWaitsAndGoesOnAfterResume) {
  race();
  manager().GameOver();
  rt().frames(50);
  ui().OnClickPause();
  rt().frames(500);
  EXPECT_FALSE(body()->kinematic());
  ui().OnClickResume();
  // 50 frames before the pause and 51 after it make 2.02 s of play, just past the 2 s wait; the
  // 500 paused frames add nothing.
  rt().frames(51);
  EXPECT_TRUE(body()->kinematic());
}

TEST_F(RaceFixture, RestartAfterPauseRunsTheRaceAgainAtFullSpeed) {
  race(2);
  ui().OnClickPause();
  ui().OnClickRestart();
  rt().frames(2);  // the reload, then the race start
  EXPECT_FLOAT_EQ(rt().time().timeScale(), 1.0f);
  ASSERT_NE(manager().track(), nullptr);
  EXPECT_EQ(manager().track()->name(), "Level 2");
  EXPECT_TRUE(camera().enabled());
  EXPECT_NE(vehicle(), nullptr);
}

TEST_F(RaceFixture, CompletingALevelUnlocksTheNextAndNextLevelLoadsIt) {
  race(1);
  ui().ActiveGameCompletePopUp();
  EXPECT_EQ(rt().prefs().getInt(keys::unlockLevel(1), 0), keys::kUnlockedMarker);
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 1);
  EXPECT_TRUE(shown("HUD/GameCompleteMenu"));
  EXPECT_TRUE(shown("HUD/GameCompleteMenu/NextLevel"));
  EXPECT_EQ(adRequests(rt()), 1);
  ui().OnClickNextLevel();
  rt().frames(2);
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedLevel, 0), 2);
  ASSERT_NE(manager().track(), nullptr);
  EXPECT_EQ(manager().track()->name(), "Level 2");
}

TEST_F(RaceFixture, TheLastLevelOffersNoNextLevel) {
  race(5);
  ui().ActiveGameCompletePopUp();
  // The marker is written for the last level too, although there is no level after it to offer.
  EXPECT_EQ(rt().prefs().getInt(keys::unlockLevel(5), 0), keys::kUnlockedMarker);
  EXPECT_TRUE(shown("HUD/GameCompleteMenu"));
  EXPECT_FALSE(shown("HUD/GameCompleteMenu/NextLevel"));
}

TEST_F(RaceFixture, HomeRestoresTimeAsksForAnAdAndLoadsTheMainMenu) {
  race();
  ui().OnClickPause();
  ui().OnClickHome();
  EXPECT_FLOAT_EQ(rt().time().timeScale(), 1.0f);
  // One request from the pause and one from going home. It is read before the next frame, because
  // the MainMenu scene registered by the fixture is empty and has no AdCaller.
  EXPECT_EQ(adRequests(rt()), 2);
  rt().frames(1);
  EXPECT_EQ(rt().scenes().activeSceneName(), "MainMenu");
}

TEST_F(RaceFixture, GameOverPopupShowsOnItsOwn) {
  race();
  ui().ActiveGameOverPopUp();
  EXPECT_TRUE(shown("HUD/GameOverMenu"));
  EXPECT_FALSE(shown("HUD/GameCompleteMenu"));
  ui().ActivePausePopUp();
  EXPECT_TRUE(shown("HUD/PauseMenu"));
  EXPECT_FLOAT_EQ(rt().time().timeScale(), 1.0f);  // showing the popup alone changes no time
}

}  // namespace
