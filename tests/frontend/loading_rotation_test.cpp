/*
 * Checks how the loading wheel turns and how the chosen level is loaded behind the menu. Each test
 * builds a small menu scene through open and then runs frames by hand, while the level's name
 * reaches the loader through the shared levelSelection::levelName.
 */
#include "frontend/loading_rotation.h"

#include <cmath>

#include "frontend/menu_test_support.h"
#include "garage/level_selection.h"
#include "platform/core/scene_manager.h"

namespace {

class LoadingFixture : public menu_test::MenuFixture {};

// The angle the wheel has turned about its own forward axis, in degrees (-180..180].
float roll(const sg::GameObject& o) {
  const sg::Vector3 up = o.transform().up();
  // Turned by t about forward, up is (-sin t, cos t), so at -3 degrees it is about (0.052, 0.999)
  // and atan2 gives -3 back.
  return std::atan2(-up.x, up.y) * 57.29578f;
}

TEST_F(LoadingFixture, TheWheelTurnsThreeDegreesAFrameWhateverTheFrameTime) {
  sg::GameObject* wheel = nullptr;
  open([&](sg::Scene& s) {
    sg::GameObject* panel = s.createObject("Loading");
    wheel = s.createObject("LoadingBg", panel);
    panel->addComponent<LoadingRotation>()->LoadinBg = wheel;
  });
  const float afterFirst = roll(*wheel);
  EXPECT_NEAR(afterFirst, -3.0f, 1e-3f);
  rt.setFrameTime(1.0 / 120.0);
  rt.frames(10);
  // open has already run the first turn, so eleven turns of -3 make -33.
  EXPECT_NEAR(roll(*wheel), -33.0f, 1e-2f);
}

TEST_F(LoadingFixture, GameplayLoadsTheChosenLevelInTheBackground) {
  rt.scenes().registerScene("Level2", [](sg::Scene&) {});
  open([](sg::Scene&) {});
  levelSelection::levelName = "Level2";
  LoadingRotation::gameplay(rt.scenes());
  EXPECT_TRUE(rt.scenes().loadPending());
  rt.frames(sg::SceneManager::kBackgroundLoadFrames);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
  // The switch waits for one frame beyond the background count.
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level2");
}

TEST_F(LoadingFixture, ALevelTheListDoesNotHoldLeavesTheMenuRunning) {
  open([](sg::Scene&) {});
  levelSelection::levelName = "Level12";
  LoadingRotation::gameplay(rt.scenes());
  rt.frames(sg::SceneManager::kBackgroundLoadFrames + 2);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
  EXPECT_NE(rt.log().last().find("Level12"), std::string::npos) << rt.log().last();
}

}  // namespace
