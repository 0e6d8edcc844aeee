/*
 * Plays the two small front-end components on a real runtime: each test registers a scene built in
 * code, loads it at once, calls the component or runs frames, and then reads back what the device,
 * the log and the scene manager recorded. The settings decide which links can open, and the active
 * scene's name shows where the flow went.
 */
#include "frontend/main_scene.h"

#include <gtest/gtest.h>

#include "frontend/load_scene.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

struct SceneFlow : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  void SetUp() override {
    rt.log().setEcho(false);
    // The target scenes are registered with empty builders, so that a load by name succeeds and
    // shows up in activeSceneName.
    for (const char* name : {"CarSelection", "GamePlay"}) rt.scenes().registerScene(name, [](sg::Scene&) {});
  }
};

TEST_F(SceneFlow, MainSceneOpensTheStatsGarageAndItsLinks) {
  rt.scenes().registerScene("Front", [](sg::Scene& s) { s.createObject("Main")->addComponent<MainScene>(); });
  ASSERT_TRUE(rt.scenes().loadNow("Front"));
  MainScene* main = rt.scenes().findObjectOfType<MainScene>();
  // Without the settings there is nothing to open, and the log says which one is missing.
  main->PrivacyPopUp();
  main->RateUS();
  EXPECT_EQ(rt.device().urlsOpened(), 0);
  EXPECT_NE(rt.log().joined().find("no setting \"privacypolicy\""), std::string::npos);
  EXPECT_NE(rt.log().joined().find("no setting \"storePagePrefix\""), std::string::npos);
  rt.settings().set("privacypolicy", "https://example.org/privacy");
  rt.settings().set("storePagePrefix", "https://store.example/app?id=");
  main->PrivacyPopUp();
  EXPECT_EQ(rt.device().lastUrl(), "https://example.org/privacy");
  // The rate link is the prefix and the package identifier the platform reports.
  rt.device().setApplicationIdentifier("com.example.race");
  main->RateUS();
  EXPECT_EQ(rt.device().lastUrl(), "https://store.example/app?id=com.example.race");
  main->LoadCarSelection();
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "CarSelection");
}

TEST_F(SceneFlow, LoadSceneStartsTheRaceOneSecondAfterItsObjectRuns) {
  rt.setFrameTime(0.1);
  rt.scenes().registerScene("Loading", [](sg::Scene& s) { s.createObject("Loader")->addComponent<loadScene>(); });
  ASSERT_TRUE(rt.scenes().loadNow("Loading"));
  // At 0.1 s a frame, 9 frames are 0.9 s and still short of the delay; 2 more make 1.1 s, past it
  // even if the tenths don't add up exactly.
  rt.frames(9);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Loading");
  rt.frames(2);
  EXPECT_EQ(rt.scenes().activeSceneName(), "GamePlay");
  EXPECT_EQ(rt.log().last(), "Call Load");
}

}  // namespace
