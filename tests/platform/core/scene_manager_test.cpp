/*
 * Drives a real Runtime frame by frame to pin down when a scene change takes effect and what lives
 * through it. Loads asked for by the game wait for the end of the frame, background loads take a
 * fixed number of frames more, and loadNow acts at once only between frames. Handles to objects of
 * the old scene show when it is gone, since they turn false with their object, and FrameCounter
 * shows how many frames it ran. Further tests cover delayed destruction and the reports of moved
 * objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

// Counts its own frames; tells whether the scene it lives in kept running.
class FrameCounter : public sg::Component {
 public:
  int frames = 0;
  void update() override { ++frames; }
};
SG_COMPONENT(FrameCounter) {}

// Registration order sets the indices used by the tests: Menu is 0, Level1 is 1 and Level2 is 2.
// Each scene gets one FrameCounter, and each test starts with Menu already loaded.
struct Scenes : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  void SetUp() override {
    rt.log().setEcho(false);
    for (const char* name : {"Menu", "Level1", "Level2"})
      rt.scenes().registerScene(name, [](sg::Scene& s) { s.createObject("Counter")->addComponent<FrameCounter>(); });
    ASSERT_TRUE(rt.scenes().loadNow("Menu"));
  }
  // The raw pointer is good only while that scene is active. Tests that go on past a load wrap it
  // in a Handle first.
  FrameCounter* counter() { return rt.scenes().activeScene()->findObjectOfType<FrameCounter>(); }
};

TEST_F(Scenes, GameLoadsTakeEffectAtTheEndOfTheFrame) {
  rt.scenes().loadScene("Level1");
  EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level1");
  EXPECT_EQ(rt.scenes().activeSceneIndex(), 1);
  rt.scenes().loadScene(2);
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level2");
}

// The frame before the request counts 1, and the loop adds kBackgroundLoadFrames with Menu still
// active. The change comes at the end of the one frame after that.
TEST_F(Scenes, BackgroundLoadCompletesAFewFramesLaterWhileTheOldSceneRuns) {
  rt.frame();
  sg::Handle<FrameCounter> old(counter());
  rt.scenes().loadSceneAsync("Level1");
  for (int k = 0; k < sg::SceneManager::kBackgroundLoadFrames; ++k) {
    rt.frame();
    EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
  }
  ASSERT_TRUE(old);
  EXPECT_EQ(old->frames, 1 + sg::SceneManager::kBackgroundLoadFrames) << "the menu kept running meanwhile";
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level1");
  EXPECT_FALSE(old);
}

TEST_F(Scenes, ReloadStartsTheSceneAfreshAndResetsTimeSinceLevelLoad) {
  rt.frames(30);
  EXPECT_GT(rt.time().timeSinceLevelLoad(), 0.4f);
  sg::Handle<FrameCounter> before(counter());
  rt.scenes().reloadActiveScene();
  rt.frame();
  EXPECT_FALSE(before);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
  // The reload happens at the end of the frame, so next to none of the half second from before may
  // be left in this clock.
  EXPECT_LT(rt.time().timeSinceLevelLoad(), 0.02f);
}

// With three scenes registered, index 17 is out of range. A frame follows each request because a
// load would only show at the end of one. The failure is reported in the log and the running scene
// stays.
TEST_F(Scenes, UnknownSceneOrIndexLogsAndKeepsPlaying) {
  sg::Handle<FrameCounter> c(counter());
  rt.scenes().loadScene("NoSuchScene");
  rt.frame();
  rt.scenes().loadScene(17);
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
  EXPECT_TRUE(c);
  EXPECT_NE(rt.log().joined().find("NoSuchScene"), std::string::npos);
  EXPECT_NE(rt.log().joined().find("17"), std::string::npos);
}

TEST_F(Scenes, ObjectKeptAcrossLoadsSurvivesAndKeepsUpdating) {
  sg::GameObject* keeper = rt.scenes().activeScene()->createObject("Keeper");
  auto* kept = keeper->addComponent<FrameCounter>();
  rt.scenes().dontDestroyOnLoad(*keeper);
  sg::Handle<FrameCounter> h(kept);
  rt.scenes().loadScene("Level1");
  rt.frames(3);
  ASSERT_TRUE(h);
  // The first of the three frames still runs in Menu and ends with the load, the other two run in
  // Level1. A count of 3 shows that the kept component missed no update at the change.
  EXPECT_EQ(h->frames, 3);
  EXPECT_EQ(rt.scenes().find("Keeper"), keeper);
}

TEST_F(Scenes, DestroyAfterDelayUsesScaledTime) {
  sg::GameObject* spark = rt.scenes().activeScene()->createObject("Spark");
  sg::Handle<sg::GameObject> h(spark);
  // The 0.5 s run out on the thirtieth frame at normal speed: 29 are played here, and the last one
  // only after the pause.
  counter()->destroy(*spark, 0.5f);
  rt.frames(29);
  EXPECT_TRUE(h);
  rt.time().setTimeScale(0.0f);
  rt.frames(60);
  EXPECT_TRUE(h) << "paused: the delay stands still";
  rt.time().setTimeScale(1.0f);
  rt.frames(1);
  EXPECT_FALSE(h);
}

// Watched objects under a moved object are reported once per take, however often it moves and
// whatever lies between them.
TEST_F(Scenes, MovesReportEveryWatchedObjectBelowOncePerTake) {
  sg::Scene& s = *rt.scenes().activeScene();
  sg::GameObject* car = s.createObject("Car");
  sg::GameObject* body = s.createObject("Body", car);  // not watched itself
  s.createObject("Wheel", body)->transform().setWatched(true);
  s.createObject("Mesh", car);
  std::vector<sg::Handle<sg::GameObject>> moved;
  // Taking the list also empties it, so each call tells only what moved since the one before.
  // Sorting makes the comparisons independent of the order of the reports.
  auto names = [&] {
    s.takeMoved(moved);
    std::vector<std::string> out;
    for (const auto& h : moved)
      if (const sg::GameObject* o = h.get()) out.push_back(o->name());
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  // Throws away what setting up the objects reported, so the next take holds just the moves below.
  names();

  car->transform().setPosition({1, 0, 0});
  car->transform().setRotation(sg::Quaternion::fromEuler(0, 30, 0));
  EXPECT_EQ(names(), Names{"Wheel"}) << "two moves in one take";
  car->transform().setPosition({2, 0, 0});
  EXPECT_EQ(names(), Names{"Wheel"}) << "the next take";
  EXPECT_EQ(names(), Names{}) << "nothing moved";

  // An object watched after a move was reported in this take hears the next move too.
  car->transform().setPosition({3, 0, 0});
  s.createObject("Door", car)->transform().setWatched(true);
  car->transform().setPosition({4, 0, 0});
  EXPECT_EQ(names(), (Names{"Door", "Wheel"}));

  // A watched object put under one that held none makes that one worth walking.
  sg::GameObject* truck = s.createObject("Truck");
  // The truck moves while nothing below it is watched. The hitch is marked as watched before it is
  // attached, so attaching has to pass that on to the truck, or the later move at z = 2 would go
  // unreported.
  truck->transform().setPosition({0, 0, 1});
  auto hitch = std::make_unique<sg::GameObject>("Hitch");
  hitch->transform().setWatched(true);
  truck->addDetachedChild(std::move(hitch));
  EXPECT_EQ(names(), Names{"Hitch"}) << "put in place";
  truck->transform().setPosition({0, 0, 2});
  EXPECT_EQ(names(), Names{"Hitch"});
}

}  // namespace

namespace {

// Asks for an immediate load from inside its own update, with more components after it.
class ImpatientLoader : public sg::Component {
 public:
  void update() override { scenes().loadNow("Level2"); }
};
SG_COMPONENT(ImpatientLoader) {}

TEST_F(Scenes, AnImmediateLoadFromInsideAFrameWaitsForTheEndOfThatFrame) {
  sg::Scene& menu = *rt.scenes().activeScene();
  menu.createObject("Loader")->addComponent<ImpatientLoader>();
  // If the old scene were torn down inside the loader's update, this component would be destroyed
  // while the frame was still going through the scene.
  sg::Handle<FrameCounter> after(menu.createObject("After")->addComponent<FrameCounter>());
  rt.frame();  // starts
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Level2");
  EXPECT_FALSE(after) << "the old scene went at the end of the frame";
  std::string error;
  EXPECT_TRUE(rt.scenes().loadNow("Menu", &error)) << "between frames it loads at once";
  EXPECT_EQ(rt.scenes().activeSceneName(), "Menu");
}

}  // namespace
