/*
 * Tests the level-complete panel through the scene the HUD tests share. The panel starts hidden,
 * so GameEnd does nothing until a test activates the finish menu; from then on each frame copies
 * the HUD's times to the labels, shows the buttons and schedules a showAds call. One test builds a
 * scene with no HUD instead.
 */
#include "stunt/game_end.h"

#include <gtest/gtest.h>

#include "stunt/hud_test_support.h"

namespace {

class GameEndFixture : public hud_test::HudTest {
 protected:
  void SetUp() override {
    registerLevel();
    // A quarter second is exact in binary, so frame counts convert to times without rounding.
    rt.setFrameTime(0.25);
    loadLevel();
  }
};

TEST_F(GameEndFixture, PanelShowsTheHudTimesAndItsButtonsOnItsFirstFrame) {
  level.hud->currentRaceTime = 83.25f;
  level.hud->BestRaceTime = 3725.5f;
  level.finishMenu->setActive(true);
  // The first shown frame runs start and then update, so buttons hidden by start are visible again
  // when it ends.
  rt.frame();
  EXPECT_EQ(GameEnd::Static.get(), level.panel);
  EXPECT_TRUE(level.buttons->activeSelf());
  EXPECT_EQ(level.finalTime->text, "1M:  23S:  250Ms");
  EXPECT_EQ(level.bestTime->text, "2M:  5S:  500Ms");
  EXPECT_EQ(rt.prefs().getInt("Level1", 0), 1) << "the level-finished marker";
  // The labels follow the HUD every frame.
  level.hud->BestRaceTime = 61.0f;
  rt.frame();
  EXPECT_EQ(level.bestTime->text, "1M:  1S:  0Ms");
}

TEST_F(GameEndFixture, StartHidesTheButtonsUntilTheFirstUpdate) {
  level.finishMenu->setActive(true);
  level.buttons->setActive(true);
  level.panel->start();
  EXPECT_FALSE(level.buttons->activeSelf());
  level.panel->update();
  EXPECT_TRUE(level.buttons->activeSelf());
}

TEST_F(GameEndFixture, EveryShownFrameSchedulesOneLateShow) {
  int raised = 0;
  GameEnd::showAds.add(*level.finishMenu, [&](sg::Object* sender, const stunt::EventArgs* args) {
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(args, nullptr);
    ++raised;
  });
  level.finishMenu->setActive(true);
  rt.frames(3);  // 0.75 s: three calls scheduled, none due
  EXPECT_EQ(raised, 0);
  // Hiding the panel stops new calls but keeps the three pending ones, which all come due within
  // the next 8 x 0.25 s = 2 s.
  level.finishMenu->setActive(false);
  rt.frames(8);
  EXPECT_EQ(raised, 3) << "one per frame the panel was shown";
}

TEST_F(GameEndFixture, PanelWithoutAHudStillBringsItsButtons) {
  std::string error;
  rt.scenes().registerScene("Bare", [](sg::Scene& s) {
    sg::GameObject* panel = s.createObject("LevelCompleteMenu");
    auto* end = panel->addComponent<GameEnd>();
    sg::GameObject* buttons = s.createObject("Buttons", panel);
    end->buttonGroup = buttons;
    end->finalTime = s.createObject("FinalTime", panel)->addComponent<sg::Text>();
  });
  ASSERT_TRUE(rt.scenes().loadNow("Bare", &error)) << error;
  ASSERT_EQ(Zor_IngameUiControl::Static.get(), nullptr);
  rt.frame();
  EXPECT_TRUE(rt.scenes().activeScene()->findAny("Buttons")->activeSelf());
  EXPECT_EQ(rt.scenes().activeScene()->findAny("FinalTime")->getComponent<sg::Text>()->text, "");
  EXPECT_EQ(rt.prefs().getInt("Bare", 0), 1);
}

}  // namespace
