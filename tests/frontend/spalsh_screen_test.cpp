/*
 * Loads a splash scene and follows the ways out of it: the delay running out, a touch, and the
 * back key, which quits. SetUp registers the menu scene before the splash opens, and open has
 * already run one frame when a test begins.
 */
#include "frontend/spalsh_screen.h"

#include "frontend/menu_test_support.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

namespace {

class SplashFixture : public menu_test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    rt.scenes().registerScene("Mainmenu", [](sg::Scene& s) { s.createObject("MainMenu"); });
    open([](sg::Scene& s) { s.createObject("SplashScreen")->addComponent<SpalshScreen>(); }, "Splash");
  }
};

TEST_F(SplashFixture, OpensTheMenuAfterTwoSecondsAndKeepsTheScreenAwake) {
  EXPECT_EQ(rt.device().sleepTimeout(), -1);
  rt.frames(118);  // 1.98 s with the first frame
  EXPECT_EQ(rt.scenes().activeSceneName(), "Splash");
  // With the first frame these make 121 frames, about 2.02 s and just past the delay.
  rt.frames(2);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Mainmenu");
  EXPECT_EQ(rt.device().sleepTimeout(), -1) << "nothing restores the timeout";
}

TEST_F(SplashFixture, ATouchOpensTheMenuAtOnce) {
  rt.frames(10);
  rt.input().queuePointerDown({100, 100, 0});
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Mainmenu");
  // Longer than the whole delay, so a call left over would have come due by now.
  rt.frames(200);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Mainmenu") << "the splash's pending call ended with it";
}

TEST_F(SplashFixture, HoldingTheBackKeyQuits) {
  rt.input().queueKeyDown(sg::Key::Escape);
  rt.frame();
  EXPECT_TRUE(rt.device().hasQuit());
}

}  // namespace
