// The game's state across a quit and a restart: two hosts, one after the other, on the same
// preferences file, each loading the real stunt levels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/host.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "progress/prefs_keys.h"
#include "stunt/ingame_ui_control.h"
#include "stunt/player_camera.h"

namespace {

struct HostRestart : ::testing::Test {
  sg::test::TempDir dir;

  app::HostOptions options() const {
    app::HostOptions o;
    o.prefsPath = dir.file("prefs.db");
    o.echoLog = false;
    return o;
  }

  // One session of the game: boots a host on the shared file, loads the level, runs one frame
  // so that everything has started, hands the runtime to `play`, and quits.
  void session(const std::string& level, const std::function<void(sg::Runtime&)>& play) const {
    app::Host host(options());
    sg::Runtime& rt = host.runtime();
    std::string error;
    ASSERT_TRUE(rt.scenes().loadNow(level, &error)) << error;
    rt.frame();
    play(rt);
  }
};

TEST_F(HostRestart, ChosenCameraViewComesBackAfterARestart) {
  session("Level1", [](sg::Runtime& rt) {
    auto* cam = rt.scenes().findObjectOfType<PlayerCamera>(true);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->camIndex, 0) << "a new player starts on the first view";
    cam->ChangeCamera();
    EXPECT_EQ(cam->camIndex, 1);
  });
  session("Level1", [](sg::Runtime& rt) {
    auto* cam = rt.scenes().findObjectOfType<PlayerCamera>(true);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->camIndex, 1) << "the view chosen before the quit";
    EXPECT_EQ(rt.prefs().getInt(keys::kPlayerCam, -1), 1);
    // Past the last view and back to the first, stored as such for the next start.
    cam->ChangeCamera();
    cam->ChangeCamera();
    EXPECT_EQ(cam->camIndex, 0);
  });
  session("Level1", [](sg::Runtime& rt) {
    auto* cam = rt.scenes().findObjectOfType<PlayerCamera>(true);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->camIndex, 0);
  });
}

TEST_F(HostRestart, FinishedLevelAndCoinsComeBackAfterARestart) {
  float best = 0.0f;
  session("Level1", [&](sg::Runtime& rt) {
    auto* hud = rt.scenes().findObjectOfType<Zor_IngameUiControl>(true);
    ASSERT_NE(hud, nullptr);
    hud->GameFinishMenuActive();
    for (int f = 0; f < 30; ++f) rt.frame();  // the result is booked 0.3 s after the finish
    best = rt.prefs().getFloat(keys::bestTime("Level1"), 0.0f);
    EXPECT_GT(best, 0.0f);
    EXPECT_EQ(rt.prefs().getInt(keys::kTotalCoins, 0), 110);
  });
  session("Level2", [&](sg::Runtime& rt) {
    EXPECT_EQ(rt.prefs().getInt("Level1", 0), 1);
    EXPECT_EQ(rt.prefs().getInt(keys::kTotalCoins, 0), 110);
    EXPECT_FLOAT_EQ(rt.prefs().getFloat(keys::bestTime("Level1"), 0.0f), best);
    EXPECT_FALSE(rt.prefs().hasKey("Level2"));
  });
}

}  // namespace
