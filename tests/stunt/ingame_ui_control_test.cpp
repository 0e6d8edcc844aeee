/*
 * Tests the race clock's text, the run notifications and the HUD, from its first frame through
 * pausing, replay and scene changes to the finish and the game over. The HUD tests queue clicks
 * and back keys or call HUD methods directly, then run frames and read the menus, sounds, stored
 * values and log. Results and notifications arrive by delayed calls, so the frame time and the
 * number of frames decide what a test may expect. HUD, sound controller and listener lists are
 * reached through statics that outlive a scene, and several tests check what is left of them after
 * their owners are gone.
 */
#include "stunt/ingame_ui_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/type_registry.h"
#include "stunt/hud_test_support.h"
#include "stunt/startpoint.h"

namespace {

using hud_test::HudTest;

// ---- the clock format ------------------------------------------------------------------------

TEST(FormatRaceTime, RoundsToTheMillisecondAndDropsHours) {
  struct Case {
    float seconds;
    const char* shown;
  };
  // The time is rounded to whole milliseconds before it is split, so a carry runs through: 59.9995
  // s becomes 60,000 ms and shows as 1M, not as 59S with 1000Ms. From 3725.5 s, that is 3,725,500
  // ms, the full hour is removed and 125,500 ms are left: 2M, 5S, 500Ms.
  const Case cases[] = {
      {83.25f, "1M:  23S:  250Ms"},
      {3725.5f, "2M:  5S:  500Ms"},  // one hour, two minutes, 5.5 s: the hour is dropped
      {0.0f, "0M:  0S:  0Ms"},
      {59.9995f, "1M:  0S:  0Ms"},  // the half millisecond rounds up into the next minute
      {59.9994f, "0M:  59S:  999Ms"},
      {0.0125f, "0M:  0S:  13Ms"},                            // stored just above the half: up
      {0.0005f, "0M:  0S:  1Ms"},                             // a half away from zero
      {3600.0f, "0M:  0S:  0Ms"},                             // exactly one hour
      {-0.0004f, "0M:  0S:  0Ms"},                            // rounds to nothing, without a minus sign
      {-83.25f, "-1M:  -23S:  -250Ms"},                       // never shown by the clock; each part keeps its sign
      {-0.0005f, "0M:  0S:  -1Ms"},                           // a negative half goes away from zero too
      {std::numeric_limits<float>::max(), "24M:  0S:  0Ms"},  // more milliseconds than a long long holds
      {std::numeric_limits<float>::quiet_NaN(), "0M:  0S:  0Ms"},
      {std::numeric_limits<float>::infinity(), "0M:  0S:  0Ms"},
  };
  for (const auto& c : cases) EXPECT_EQ(stunt::formatRaceTime(c.seconds), c.shown) << "for " << c.seconds << " s";
}

TEST(FormatRaceTime, LongTimesKeepMinutesBelowAnHour) {
  // 100 hours, 59 minutes and 1 second: far past where a 32-bit millisecond count would wrap.
  EXPECT_EQ(stunt::formatRaceTime(100.0f * 3600.0f + 59.0f * 60.0f + 1.0f), "59M:  1S:  0Ms");
}

// ---- run notifications -----------------------------------------------------------------------

class Owner : public sg::Component {};

// Owners are components in a real scene, because a listener lives only as long as its owner and
// the tests end that life with destroyNow.
class RunNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("Owners", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Owners"));
  }
  Owner* owner(const char* name) { return rt.scenes().activeScene()->createObject(name)->addComponent<Owner>(); }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  stunt::RunNotification note;
  std::vector<std::string> heard;
};

TEST_F(RunNotificationTest, CallsLiveListenersInOrderWithTheSenderAndArguments) {
  Owner* a = owner("A");
  Owner* b = owner("B");
  const stunt::EventArgs args;
  sg::Object* sender = a;
  note.add(*a, [&](sg::Object* s, const stunt::EventArgs* e) {
    heard.push_back("A");
    EXPECT_EQ(s, sender);
    EXPECT_EQ(e, &args);
  });
  note.add(*b, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("B"); });
  EXPECT_TRUE(note.hasListeners());
  note.raise(sender, &args);
  EXPECT_EQ(heard, (std::vector<std::string>{"A", "B"}));
}

TEST_F(RunNotificationTest, ListenerWhoseOwnerIsGoneIsSkipped) {
  Owner* a = owner("A");
  Owner* b = owner("B");
  note.add(*a, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("A"); });
  note.add(*b, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("B"); });
  rt.scenes().activeScene()->destroyNow(a->gameObject());
  note.raise(nullptr, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"B"}));
  // hasListeners asks for living owners, not for entries in the list, so it turns false here
  // although nobody called remove.
  rt.scenes().activeScene()->destroyNow(b->gameObject());
  EXPECT_FALSE(note.hasListeners()) << "only dead owners are left";
}

TEST_F(RunNotificationTest, RemoveDropsEveryListenerOfThatOwner) {
  Owner* a = owner("A");
  Owner* b = owner("B");
  note.add(*a, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("A1"); });
  note.add(*b, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("B"); });
  note.add(*a, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("A2"); });
  // Removal goes by owner: A1 and A2 both go, though B was added between them, and B stays.
  note.remove(*a);
  note.raise(nullptr, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"B"}));
}

TEST_F(RunNotificationTest, ListenerDestroyingAnotherOwnerDuringTheCallStopsThatOne) {
  Owner* a = owner("A");
  Owner* b = owner("B");
  note.add(*a, [&](sg::Object*, const stunt::EventArgs*) {
    heard.push_back("A");
    // B dies while the raise is under way. Its owner has to be checked right before its own call;
    // a check made once for the whole list would still run B.
    rt.scenes().activeScene()->destroyNow(b->gameObject());
  });
  note.add(*b, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("B"); });
  note.raise(nullptr, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"A"}));
}

TEST_F(RunNotificationTest, ListenerAddedDuringTheCallHearsTheNextOne) {
  Owner* a = owner("A");
  note.add(*a, [&](sg::Object*, const stunt::EventArgs*) {
    heard.push_back("A");
    // The size check adds the second listener only once: the first raise records A; the second
    // records A at size 2, adds nothing, and then reaches late. The raise in progress must cope
    // with the list growing under it.
    if (heard.size() == 1) note.add(*a, [&](sg::Object*, const stunt::EventArgs*) { heard.push_back("late"); });
  });
  note.raise(nullptr, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"A"}));
  note.raise(nullptr, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"A", "A", "late"}));
}

// ---- the HUD ---------------------------------------------------------------------------------

// The car's root for the replay tests: answers the start-point sensor's named message.
class HudReplayCar : public sg::Component {
 public:
  int resets = 0;
  void ResetCarStateToStart() { ++resets; }
};
SG_COMPONENT(HudReplayCar) { t.method("ResetCarStateToStart", &HudReplayCar::ResetCarStateToStart); }

class HudFixture : public HudTest {
 protected:
  // Only registers the level. Loading is left to each test, so it can set the time scale or frame
  // time, or change the scene, beforehand.
  void SetUp() override { registerLevel(); }

  // Counts showAdsOnFinish with a listener owned by an object of the level.
  void listenForAds() {
    // showAdsOnFinish is static and outlives the fixture. Owning the listener by a level object
    // makes it go silent with that scene, so it does not run with a captured fixture that is gone.
    sg::GameObject* o = rt.scenes().activeScene()->createObject("AdListener");
    Zor_IngameUiControl::showAdsOnFinish.add(*o, [this](sg::Object* sender, const stunt::EventArgs* args) {
      EXPECT_EQ(sender, nullptr);
      EXPECT_EQ(args, nullptr);
      ++ads;
    });
  }

  bool menusShow(bool overlay, bool pauseMenu, bool gameOver, bool finish) {
    return level.overlay->activeSelf() == overlay && level.pauseMenu->activeSelf() == pauseMenu &&
           level.gameOverMenu->activeSelf() == gameOver && level.finishMenu->activeSelf() == finish;
  }
  // Not the opposite of loopsOff: with one loop on and one off, both return false, so a half-done
  // mute fails either check.
  bool loopsOn() { return level.bg->enabled() && level.engine->enabled(); }
  bool loopsOff() { return !level.bg->enabled() && !level.engine->enabled(); }

  int ads = 0;
};

TEST_F(HudFixture, StartPublishesTheHudRecordsTheStartTimeAndEndsACarriedOverPause) {
  // The time scale belongs to the runtime and survives a load, so a level entered while paused
  // would start frozen if the HUD did not reset it.
  rt.time().setTimeScale(0.0f);
  loadLevel();
  EXPECT_EQ(Zor_IngameUiControl::Static.get(), level.hud);
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(level.hud->startGameTime, rt.time().timeSinceLevelLoad()) << "set in the first frame";
  EXPECT_FALSE(level.hud->menuActive());
  EXPECT_TRUE(menusShow(true, false, false, false));
}

TEST_F(HudFixture, LateUpdateShowsTheClockAndTheChances) {
  rt.setFrameTime(0.25);
  loadLevel();
  EXPECT_EQ(level.score->text, "0M:  0S:  0Ms");
  EXPECT_EQ(level.chances->text, "5");
  rt.frames(6);
  EXPECT_EQ(level.score->text, "0M:  1S:  500Ms");
  level.hud->chancesCount = -1;
  rt.frame();
  EXPECT_EQ(level.chances->text, "-1") << "after the last chance";
  EXPECT_EQ(level.score->text, "0M:  1S:  750Ms");
}

TEST_F(HudFixture, ClockAndRefillStandStillWhileTheTimeScaleIsZero) {
  rt.setFrameTime(0.25);
  loadLevel();
  rt.frames(3);
  level.hud->nitrousEnergy = 0.5f;
  // Frames still run at scale zero, but without advancing game time: the clock stays at 3 x 0.25 s
  // = 0.75 s and the bar keeps showing the stored energy.
  rt.time().setTimeScale(0.0f);
  rt.frames(8);
  EXPECT_EQ(level.score->text, "0M:  0S:  750Ms");
  EXPECT_FLOAT_EQ(level.hud->nitrousEnergy, 0.5f);
  EXPECT_FLOAT_EQ(level.nitrousBar->fillAmount, 0.5f);
}

TEST_F(HudFixture, RefillPastOneShowsOnceThenSettlesAtOne) {
  rt.setFrameTime(0.1);
  loadLevel();
  level.hud->nitrousReduceCount = 200.0f;  // 200 / 2000 x 0.1 s = 0.01 per frame
  level.hud->nitrousEnergy = 0.995f;
  // The refill tests the energy before adding and does not cap the sum: 0.995 is below 1, so 0.01
  // is added; the next frame finds more than 1 and sets 1.
  rt.frame();
  EXPECT_NEAR(level.hud->nitrousEnergy, 1.005f, 1e-6f);
  EXPECT_NEAR(level.nitrousBar->fillAmount, 1.005f, 1e-6f) << "the bar shows the value as it is";
  rt.frame();
  EXPECT_EQ(level.hud->nitrousEnergy, 1.0f);
  EXPECT_EQ(level.nitrousBar->fillAmount, 1.0f);
}

TEST_F(HudFixture, ReduceNitrousEnergyDrainsOnlyWhileAboveZero) {
  struct Case {
    float energy;
    float count;
    float after;
  };
  const Case cases[] = {
      {0.5f, 150.0f, 0.45f},    // 150 / 300 x 0.1 s
      {0.0f, 150.0f, 0.0f},     // empty: nothing
      {-0.2f, 150.0f, -0.2f},   // below zero: nothing
      {0.01f, 300.0f, -0.09f},  // the last drain may go below zero
  };
  // The frame time is set before the level's first frame because the direct calls below run
  // outside a frame and use the 0.1 s step already in place. Each is one drain of count / 300 x
  // 0.1 s: from 0.01 with count 300, 0.1 is taken and -0.09 is left.
  rt.setFrameTime(0.1);
  loadLevel();
  for (const auto& c : cases) {
    level.hud->nitrousEnergy = c.energy;
    level.hud->nitrousReduceCount = c.count;
    level.hud->ReduceNitrousEnergy();
    EXPECT_NEAR(level.hud->nitrousEnergy, c.after, 1e-6f) << "from " << c.energy;
  }
}

TEST_F(HudFixture, PauseAndResumeButtons) {
  loadLevel();
  click("Pause");
  EXPECT_EQ(rt.time().timeScale(), 0.0f);
  EXPECT_TRUE(level.hud->menuActive());
  EXPECT_TRUE(menusShow(false, true, false, false));
  EXPECT_TRUE(loopsOff());
  EXPECT_EQ(lastSound(), "click");

  // Both buttons play the same clip, so lastSound could not tell the second click from the first;
  // the count can.
  const int before = rt.audio().playedCount();
  click("Resume");
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
  EXPECT_FALSE(level.hud->menuActive());
  EXPECT_TRUE(menusShow(true, false, false, false));
  EXPECT_TRUE(loopsOn());
  EXPECT_EQ(rt.audio().playedCount(), before + 1) << "the resume click";
}

TEST_F(HudFixture, BackKeyPausesAndResumesWithoutTouchingMenuFlagOrSounds) {
  loadLevel();
  pressBack();
  EXPECT_EQ(rt.time().timeScale(), 0.0f);
  EXPECT_TRUE(menusShow(false, true, false, false));
  EXPECT_FALSE(level.hud->menuActive());
  EXPECT_TRUE(loopsOn());
  pressBack();
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
  EXPECT_TRUE(menusShow(true, false, false, false));
}

TEST_F(HudFixture, BackKeyAfterPauseButtonLeavesSoundsMutedAndRefillOffUntilResume) {
  rt.setFrameTime(0.1);
  loadLevel();
  level.hud->nitrousEnergy = 0.5f;
  click("Pause");
  pressBack();
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
  EXPECT_TRUE(menusShow(true, false, false, false)) << "the back key hides the pause menu";
  EXPECT_TRUE(loopsOff());
  EXPECT_TRUE(level.hud->menuActive());
  // Time runs again, so only the menu flag holds the refill back. With it clear, ten frames would
  // add 10 x 100 / 2000 x 0.1 s = 0.05.
  rt.frames(10);
  EXPECT_FLOAT_EQ(level.hud->nitrousEnergy, 0.5f) << "no refill while the menu flag is set";

  // Resume needs another pause first, since the back key hid the pause menu.
  click("Pause");
  click("Resume");
  EXPECT_TRUE(loopsOn());
  rt.frames(2);
  EXPECT_GT(level.hud->nitrousEnergy, 0.5f);
}

TEST_F(HudFixture, BackKeyOnAGameOverHudLeavesForTheMainMenuInTheBackground) {
  registerEmpty("MainMenu");
  loadLevel();
  level.hud->isGemeOver = true;
  pressBack();
  EXPECT_EQ(rt.time().timeScale(), 1.0f) << "no pause";
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level1");
  rt.frames(sg::SceneManager::kBackgroundLoadFrames);
  EXPECT_EQ(rt.scenes().activeSceneName(), "MainMenu");
}

TEST_F(HudFixture, ReplayUsesAChanceAndSendsTheCarBackUntilNoneAreLeft) {
  HudReplayCar* car = nullptr;
  // Registered again under the same name, so loading Level1 builds this layout, the usual level
  // plus a car. The car pointer is filled in when the scene is built and is null until then.
  rt.scenes().registerScene("Level1", [&](sg::Scene& s) {
    hud_test::buildLevel(s, level);
    sg::GameObject* root = s.createObject("car");
    car = root->addComponent<HudReplayCar>();
    s.createObject("StartPointSensor", root)->addComponent<Startpoint>();
  });
  loadLevel();
  click("Pause");
  level.hud->chancesCount = 2;
  // The click goes through the HUD to Startpoint on the car's child object, whose message reaches
  // the component on the root; the counter there proves the whole path.
  click("Replay");
  EXPECT_EQ(car->resets, 1);
  EXPECT_EQ(level.hud->chancesCount, 1);
  EXPECT_TRUE(level.retry->activeSelf());

  const int sounds = rt.audio().playedCount();
  click("Replay");
  EXPECT_EQ(car->resets, 2);
  EXPECT_EQ(level.hud->chancesCount, 0);
  EXPECT_FALSE(level.retry->activeSelf()) << "the last chance hides the replay button";
  EXPECT_EQ(rt.audio().playedCount(), sounds + 1);
  EXPECT_EQ(rt.time().timeScale(), 0.0f) << "the time scale and the menus stay";
  EXPECT_TRUE(level.pauseMenu->activeSelf());

  // Called directly, because the replay button is hidden now and the HUD's own check for remaining
  // chances is what matters here.
  level.hud->OnbuttonClick("Replay");
  EXPECT_EQ(car->resets, 2) << "no chance left: ignored";
  EXPECT_EQ(level.hud->chancesCount, 0);
  EXPECT_EQ(rt.audio().playedCount(), sounds + 1);
}

TEST_F(HudFixture, SceneButtonsLoadTheirScenes) {
  struct Case {
    const char* button;
    const char* scene;
    int extraFrames;  // a background load completes a few frames later
  };
  const Case cases[] = {
      {"Home", "MainMenu", 0},
      {"NextLevel", "Level2", 0},
      {"comingsoon", "UpGradeLevel", sg::SceneManager::kBackgroundLoadFrames},
  };
  // Registration order gives the build index: Level1 is 0 and Level2 is 1, which is the one
  // NextLevel loads from Level1.
  registerLevel("Level2");
  registerEmpty("MainMenu");
  registerEmpty("UpGradeLevel");
  for (const auto& c : cases) {
    loadLevel();
    click("Pause");
    const int sounds = rt.audio().playedCount();
    level.hud->OnbuttonClick(c.button);
    EXPECT_EQ(rt.audio().playedCount(), sounds + 1) << c.button << " clicks";
    rt.frames(1 + c.extraFrames);
    EXPECT_EQ(rt.scenes().activeSceneName(), c.scene) << c.button;
  }
}

TEST_F(HudFixture, HomeAndPlayAgainEndThePause) {
  registerEmpty("MainMenu");
  for (const char* name : {"Home", "PlayAgain"}) {
    loadLevel();
    click("Pause");
    level.hud->OnbuttonClick(name);
    // Read before the scene change: the handler itself has to restore the scale, and a new HUD's
    // start would set it to 1 as well and hide a failure.
    EXPECT_EQ(rt.time().timeScale(), 1.0f) << name;
    rt.frame();  // the scene change
  }
}

TEST_F(HudFixture, PlayAgainStartsTheLevelAfresh) {
  loadLevel();
  level.hud->gameend();
  // The reload overwrites level.hud, so the old HUD is followed through a handle, which turns
  // false when its object is destroyed.
  const sg::Handle<Zor_IngameUiControl> first(level.hud);
  click("PlayAgain");
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level1");
  EXPECT_FALSE(first) << "the old run's HUD is gone";
  ASSERT_NE(Zor_IngameUiControl::Static.get(), nullptr);
  EXPECT_EQ(Zor_IngameUiControl::Static.get(), level.hud);
  EXPECT_EQ(level.hud->chancesCount, 5);
  EXPECT_TRUE(menusShow(true, false, false, false));
}

TEST_F(HudFixture, SceneThatIsNotListedIsLoggedAndChangesNothing) {
  loadLevel();  // no "MainMenu" and no second level in this list
  level.hud->OnbuttonClick("Home");
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level1");
  EXPECT_NE(rt.log().joined().find("MainMenu"), std::string::npos);
  EXPECT_EQ(Zor_IngameUiControl::Static.get(), level.hud);
  // Home looks for its scene by name, NextLevel by position: Level1 is at 0, and nothing is
  // registered at 1 here.
  level.hud->OnbuttonClick("NextLevel");
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level1");
  EXPECT_NE(rt.log().last().find("build index 1"), std::string::npos) << rt.log().last();
}

TEST_F(HudFixture, NamesOutsideTheButtonTableDoNothing) {
  loadLevel();
  const int sounds = rt.audio().playedCount();
  // Matching is exact, including case and blanks. An accepted name would show up below as a sound,
  // a changed time scale or menu, a pending load or a used chance.
  for (const char* name : {"", "pause", "PAUSE", "Pause ", "Restart", "home"}) level.hud->OnbuttonClick(name);
  rt.frame();
  EXPECT_EQ(rt.audio().playedCount(), sounds);
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
  EXPECT_TRUE(menusShow(true, false, false, false));
  EXPECT_FALSE(rt.scenes().loadPending());
  EXPECT_EQ(level.hud->chancesCount, 5);
}

// A finish after `raceFrames` frames of 1/64 s: every time is exact in binary.
class FinishFixture : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    // The delay of 0.3 s is 19.2 frames of 1/64 s, so the result comes on the 20th frame, at 20 /
    // 64 = 0.3125 s.
    rt.setFrameTime(1.0 / 64.0);
  }
  // Loads the level, reaches the finish line `raceFrames` frames after the start and runs until
  // the result is in. Returns the run's time.
  float finishRun(int raceFrames) {
    // Loads afresh each time, so a test can finish several runs in a row; coins and best time stay
    // in the preferences meanwhile.
    loadLevel();
    rt.frames(raceFrames);
    level.hud->GameFinishMenuActive();
    rt.frames(20);  // 0.3 s and a bit, at 1/64 s a frame
    EXPECT_TRUE(level.finishMenu->activeSelf());
    return level.hud->currentRaceTime;
  }
};

TEST_F(FinishFixture, BestTimeAndCoinsByStoredBest) {
  // The run takes 0.3125 s: the finish 0 frames after the start, the result 20 frames later
  // (the first frame at least 0.3 s after the finish).
  constexpr float kRun = 0.3125f;
  struct Case {
    const char* what;
    std::optional<float> stored;
    int paid;
    float best;
  };
  const Case cases[] = {
      {"no best time yet", std::nullopt, 110, kRun},
      {"a stored 0 counts as none", 0.0f, 110, kRun},
      // A damaged or edited save: no such value may stand in the way of a new best.
      {"a stored NaN counts as none", std::numeric_limits<float>::quiet_NaN(), 110, kRun},
      {"a stored infinity counts as none", std::numeric_limits<float>::infinity(), 110, kRun},
      {"a stored negative time counts as none", -5.0f, 110, kRun},
      {"slower old best", 0.5f, 110, kRun},
      {"faster old best", 0.25f, 10, 0.25f},
      {"equal time is not a new best", kRun, 10, kRun},
  };
  for (const auto& c : cases) {
    rt.prefs().deleteAll();
    rt.prefs().setInt("TotalCoins", 1000);
    if (c.stored) rt.prefs().setFloat("Level1_BestTime", *c.stored);
    EXPECT_EQ(finishRun(0), kRun) << c.what;
    EXPECT_EQ(coins(), 1000 + c.paid) << c.what;
    EXPECT_EQ(rt.prefs().getFloat("Level1_BestTime", -1.0f), c.best) << c.what;
    EXPECT_EQ(level.hud->BestRaceTime, c.best) << c.what;
    EXPECT_EQ(rt.prefs().getInt("Level1", 0), 1) << c.what;
  }
}

TEST_F(FinishFixture, FirstFinishPays110ThenSlowerAndEqualFinishesPay10) {
  // This run takes (8 + 20) / 64 = 0.4375 s. The 40-frame run is 32 frames or 0.5 s longer, the
  // last one 8 frames or 0.125 s shorter. A finish pays 10 and a new best 100 more, so the coins
  // go 110, 120, 130, 240.
  const float first = finishRun(8);
  EXPECT_EQ(coins(), 110);
  EXPECT_EQ(finishRun(40), first + 0.5f);
  EXPECT_EQ(coins(), 120);
  EXPECT_EQ(rt.prefs().getFloat("Level1_BestTime", 0.0f), first);
  EXPECT_EQ(finishRun(8), first);
  EXPECT_EQ(coins(), 130) << "an equal time is not a new best";
  EXPECT_EQ(finishRun(0), first - 0.125f);
  EXPECT_EQ(coins(), 240);
  EXPECT_EQ(rt.prefs().getFloat("Level1_BestTime", 0.0f), first - 0.125f);
  EXPECT_EQ(rt.prefs().getInt("Level1", 0), 1);
}

TEST_F(FinishFixture, CoinsSaturateAtTheTopOfTheRange) {
  // A first finish pays 110 but only 50 fit below the maximum; a plain addition would overflow, so
  // the total stops at the maximum.
  rt.prefs().setInt("TotalCoins", std::numeric_limits<int>::max() - 50);
  finishRun(0);
  EXPECT_EQ(coins(), std::numeric_limits<int>::max());
}

TEST_F(FinishFixture, FinishSequenceRunsOnceAndClosesTheRun) {
  loadLevel();
  listenForAds();
  level.hud->GameFinishMenuActive();
  EXPECT_EQ(lastSound(), "claps");
  const int sounds = rt.audio().playedCount();
  level.hud->GameFinishMenuActive();
  EXPECT_EQ(rt.audio().playedCount(), sounds) << "a second finish contact is ignored";
  rt.frames(19);
  EXPECT_FALSE(rt.prefs().hasKey("Level1_BestTime")) << "0.3 s have not passed";
  rt.frame();
  EXPECT_TRUE(menusShow(false, false, false, true));
  EXPECT_TRUE(loopsOff());
  EXPECT_TRUE(level.hud->menuActive());
  EXPECT_EQ(coins(), 110);
  level.hud->GameFinishMenuActive();
  // Long enough for another 0.3 s delay, so a second result would have paid by now. These 30
  // frames and the 34 below make 64, exactly one second after the result.
  rt.frames(30);
  EXPECT_EQ(coins(), 110);

  // One second after the result: the advertisement notification, once.
  EXPECT_EQ(ads, 0);
  rt.frames(34);
  EXPECT_EQ(ads, 1);
  rt.frames(120);
  EXPECT_EQ(ads, 1);
}

TEST_F(FinishFixture, DelayedResultWaitsWhilePaused) {
  loadLevel();
  level.hud->GameFinishMenuActive();
  click("Pause");
  rt.frames(200);
  EXPECT_FALSE(rt.prefs().hasKey("Level1_BestTime"));
  EXPECT_FALSE(level.finishMenu->activeSelf());
  click("Resume");
  // One of the two click frames still counted, so 19 more make the 20 that give 0.3125 s.
  rt.frames(19);
  EXPECT_TRUE(rt.prefs().hasKey("Level1_BestTime"));
  EXPECT_EQ(level.hud->currentRaceTime, 0.3125f) << "paused time does not count";
}

TEST_F(HudFixture, GameOverOpensItsMenuAndStoresNothing) {
  loadLevel();
  listenForAds();
  level.hud->gameend();
  EXPECT_TRUE(menusShow(false, false, true, false));
  EXPECT_TRUE(loopsOff());
  EXPECT_TRUE(level.hud->menuActive());
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
  // No frame time is set here; the second until the notification falls between 59 and 61 of the
  // runtime's default frames. Checking on both sides avoids depending on how the steps round.
  rt.frames(59);
  EXPECT_EQ(ads, 0);
  rt.frames(2);
  EXPECT_EQ(ads, 1);
  EXPECT_EQ(rt.prefs().size(), 0u) << "nothing stored, nothing paid";
}

TEST_F(HudFixture, AdNotificationWithoutLiveListenersIsNotRaised) {
  loadLevel();
  int calls = 0;
  sg::GameObject* o = rt.scenes().activeScene()->createObject("Gone");
  Zor_IngameUiControl::showAdsOnFinish.add(*o, [&](sg::Object*, const stunt::EventArgs*) { ++calls; });
  rt.scenes().activeScene()->destroyNow(*o);
  level.hud->gameend();
  rt.frames(90);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(Zor_IngameUiControl::showAdsOnFinish.hasListeners());
}

TEST_F(HudFixture, ServicesOfAnUnloadedLevelResolveToNothing) {
  registerEmpty("Empty");
  loadLevel();
  listenForAds();  // owned by an object of the level
  ASSERT_NE(SoundController::Static.get(), nullptr);
  std::string error;
  ASSERT_TRUE(rt.scenes().loadNow("Empty", &error)) << error;
  // The statics outlive the scene, so each must notice by itself that its object was destroyed.
  EXPECT_EQ(Zor_IngameUiControl::Static.get(), nullptr);
  EXPECT_EQ(SoundController::Static.get(), nullptr);
  EXPECT_EQ(GameEnd::Static.get(), nullptr);
  EXPECT_FALSE(Zor_IngameUiControl::showAdsOnFinish.hasListeners());
  rt.frames(3);
}

TEST_F(HudFixture, HudWithoutASoundControllerInItsSceneRunsSilently) {
  // The sound controller of an earlier level is gone; the HUD must not reach it.
  registerLevel("Level2", false);
  // Level1 comes first so that a sound controller has existed; Level2 then replaces it without
  // one.
  loadLevel();
  loadLevel("Level2");
  ASSERT_EQ(SoundController::Static.get(), nullptr);
  click("Pause");
  EXPECT_EQ(rt.time().timeScale(), 0.0f);
  click("Resume");
  level.hud->gameend();
  // A finish after the game over still runs its course: the marker stored for Level2 shows that
  // the panel came up.
  level.hud->GameFinishMenuActive();
  rt.frames(90);
  EXPECT_EQ(rt.audio().playedCount(), 0);
  EXPECT_EQ(rt.prefs().getInt("Level2", 0), 1);
}

}  // namespace
