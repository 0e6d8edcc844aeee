/*
 * Checks the back key's count in a scene that reloads itself. The count is class-wide, so it
 * outlives the component that each reload replaces, and the fifth press quits instead of
 * reloading. The fixture counts scene builds to tell a real reload from a scene that merely
 * stayed.
 */
#include "frontend/restart_level.h"

#include "frontend/menu_test_support.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

namespace {

class RestartFixture : public menu_test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    open(
        [this](sg::Scene& s) {
          ++builds;
          s.createObject("Restarter")->addComponent<RestartLevel>();
        },
        "ComingSoon");
  }
  void pressBack() {
    rt.input().queueKeyDown(sg::Key::Escape);
    rt.frame();
    // The key goes up again in a frame of its own, so that the next call is a new press.
    rt.input().queueKeyUp(sg::Key::Escape);
    rt.frame();
  }
  // 1 after SetUp, as open loads the scene once; the builder runs again on each load.
  int builds = 0;
};

TEST_F(RestartFixture, FourPressesReloadTheSceneAndTheFifthQuits) {
  for (int press = 1; press <= 4; ++press) {
    pressBack();
    EXPECT_EQ(RestartLevel::count, press);
    EXPECT_EQ(builds, press + 1) << "reloaded by its name";
    EXPECT_EQ(rt.scenes().activeSceneName(), "ComingSoon");
    EXPECT_FALSE(rt.device().hasQuit());
    // A pause longer than 2 s: the reset call went with the reloaded scene.
    rt.frames(180);
    EXPECT_EQ(RestartLevel::count, press);
  }
  pressBack();
  EXPECT_TRUE(rt.device().hasQuit());
  EXPECT_EQ(builds, 5);
}

TEST_F(RestartFixture, ResetCountClearsTheCount) {
  RestartLevel::count = 3;
  rt.scenes().findObjectOfType<RestartLevel>()->resetCount();
  EXPECT_EQ(RestartLevel::count, 0);
}

}  // namespace
