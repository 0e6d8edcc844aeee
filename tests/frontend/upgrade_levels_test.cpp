/*
 * Drives one screen's button handler by name and checks which names it takes: a known name plays a
 * click and acts, while the others tried are ignored without a sound. Case matters, so "home" does
 * nothing.
 */
#include "frontend/upgrade_levels.h"

#include "frontend/menu_test_support.h"
#include "platform/core/scene_manager.h"
#include "platform/device/device.h"

namespace {

class UpgradeLevelsFixture : public menu_test::MenuFixture {};

TEST_F(UpgradeLevelsFixture, HomeLoadsTheMainMenuInTheBackgroundAndExitQuits) {
  rt.scenes().registerScene("MainMenu", [](sg::Scene&) {});
  Upgradelevels* screen = nullptr;
  open([&](sg::Scene& s) { screen = s.createObject("UpGradeLevel")->addComponent<Upgradelevels>(); }, "UpGradeLevel");
  screen->OnbuttonClick("home");
  screen->OnbuttonClick("");
  EXPECT_FALSE(rt.scenes().loadPending());
  EXPECT_EQ(clicks(), 0);
  screen->OnbuttonClick("Exit");
  EXPECT_TRUE(rt.device().hasQuit());
  screen->OnbuttonClick("Home");
  EXPECT_EQ(clicks(), 2);
  // The old scene stays active through all the background frames and gives way on the one after.
  rt.frames(sg::SceneManager::kBackgroundLoadFrames);
  EXPECT_EQ(rt.scenes().activeSceneName(), "UpGradeLevel");
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "MainMenu");
}

}  // namespace
