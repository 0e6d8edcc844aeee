#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"

namespace {

std::vector<std::string> calls;

// Appends every hook it sees to a shared list, tagged with its object's name.
class Recorder : public sg::Component {
 public:
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixedUpdate() override { note("fixed"); }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void Ping() { note("ping"); }

 private:
  void note(const char* what) { calls.push_back(gameObject().name() + ":" + what); }
};

SG_COMPONENT(Recorder) { t.method("Ping", &Recorder::Ping); }

class Idle : public sg::Component {};

struct Fixture : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  void SetUp() override {
    calls.clear();
    rt.log().setEcho(false);
    rt.scenes().registerScene("Empty", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Empty"));
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
};

TEST_F(Fixture, HooksRunInFrameOrder) {
  sg::GameObject* o = scene().createObject("A");
  o->addComponent<Recorder>();
  EXPECT_EQ(calls, (std::vector<std::string>{"A:awake", "A:enable"}));
  calls.clear();
  rt.frame();  // 1/60 s: no fixed step due yet
  EXPECT_EQ(calls, (std::vector<std::string>{"A:start", "A:update", "A:late"}));
  calls.clear();
  rt.frame();  // 2/60 s > 0.02 s: one fixed step before the update
  EXPECT_EQ(calls, (std::vector<std::string>{"A:fixed", "A:update", "A:late"}));
}

TEST_F(Fixture, DeactivationDisablesChildrenAndReactivationEnablesWithoutNewAwake) {
  sg::GameObject* parent = scene().createObject("P");
  sg::GameObject* child = scene().createObject("C", parent);
  child->addComponent<Recorder>();
  calls.clear();
  parent->setActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(calls, (std::vector<std::string>{"C:disable"}));
  calls.clear();
  rt.frame();
  EXPECT_TRUE(calls.empty()) << "an inactive object gets no updates";
  parent->setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"C:enable"}));
}

TEST_F(Fixture, InactiveObjectWakesOnFirstActivation) {
  sg::GameObject* o = scene().createObject("I");
  o->setActive(false);
  o->addComponent<Recorder>();
  EXPECT_TRUE(calls.empty());
  o->setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"I:awake", "I:enable"}));
}

TEST_F(Fixture, DestroyIsDeferredToEndOfFrameAndHandlesGoNull) {
  sg::GameObject* o = scene().createObject("D");
  auto* r = o->addComponent<Recorder>();
  sg::Handle<Recorder> h(r);
  sg::Handle<sg::GameObject> ho(o);
  rt.frame();
  calls.clear();
  scene().destroy(*o);
  EXPECT_TRUE(h) << "still alive until the end of the frame";
  rt.frame();
  EXPECT_FALSE(h);
  EXPECT_FALSE(ho);
  EXPECT_EQ(calls, (std::vector<std::string>{"D:fixed", "D:update", "D:late", "D:disable", "D:destroy"}));
}

// A component that destroys its own object during its update; its id must then resolve to null.
class SelfDestroyer : public sg::Component {
 public:
  void update() override { scene_destroy(); }
  void scene_destroy() { gameObject().scene()->destroy(gameObject()); }
};

TEST_F(Fixture, ObjectDestroyingItselfInItsCallback) {
  sg::GameObject* o = scene().createObject("S");
  sg::Handle<SelfDestroyer> h(o->addComponent<SelfDestroyer>());
  rt.frame();
  EXPECT_FALSE(h);
}

TEST_F(Fixture, UnloadRunsDisableThenDestroyForAllAndCancelsDelayedCalls) {
  auto* a = scene().createObject("A")->addComponent<Recorder>();
  scene().createObject("B")->addComponent<Recorder>();
  a->invoke("Ping", 0.5f);
  rt.frame();
  calls.clear();
  rt.scenes().registerScene("Other", [](sg::Scene&) {});
  rt.scenes().loadScene("Other");
  rt.frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"A:fixed", "B:fixed", "A:update", "B:update", "A:late", "B:late",
                                             "A:disable", "B:disable", "A:destroy", "B:destroy"}));
  calls.clear();
  rt.frames(60);
  EXPECT_TRUE(calls.empty()) << "the delayed call went with its scene";
  EXPECT_EQ(rt.scheduler().pendingCount(), 0u);
}

TEST_F(Fixture, DelayedCallsStandStillAtTimeScaleZero) {
  auto* a = scene().createObject("A")->addComponent<Recorder>();
  a->invoke("Ping", 0.1f);
  rt.time().setTimeScale(0.0f);
  rt.frames(120);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "A:ping"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "A:fixed"), 0) << "no physics steps while paused";
  rt.time().setTimeScale(1.0f);
  rt.frames(7);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "A:ping"), 1);
}

TEST_F(Fixture, RoutineWaitsScaledSeconds) {
  auto* c = scene().createObject("R")->addComponent<Idle>();
  std::vector<float> at;
  auto routine = [](sg::Runtime& rt, std::vector<float>& out) -> sg::Routine {
    out.push_back(rt.time().time());
    co_await sg::WaitForSeconds{0.5f};
    out.push_back(rt.time().time());
    co_await sg::WaitForSeconds{0.25f};
    out.push_back(rt.time().time());
  };
  c->startRoutine(routine(rt, at));
  ASSERT_EQ(at.size(), 1u) << "runs to its first wait at once";
  rt.frames(29);
  EXPECT_EQ(at.size(), 1u);
  rt.frames(1);
  ASSERT_EQ(at.size(), 2u);
  rt.frames(15);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[2] - at[0], 0.75f, 1e-4f);
}

TEST_F(Fixture, NamedMessageReachesEveryComponentThatHasTheMethod) {
  sg::GameObject* o = scene().createObject("M");
  o->addComponent<Recorder>();
  o->addComponent<Idle>();
  o->addComponent<Recorder>();
  calls.clear();
  EXPECT_TRUE(o->sendMessage("Ping"));
  EXPECT_EQ(calls, (std::vector<std::string>{"M:ping", "M:ping"}));
  EXPECT_FALSE(o->sendMessage("NoSuchMethod")) << "no receiver is required";
}

// Waiting starts are looked at again only after something was switched on: each way of
// switching one on must still start it on the next frame, and nothing else may.
TEST_F(Fixture, WaitingComponentsStartTheFrameAfterTheyAreSwitchedOn) {
  sg::GameObject* parent = scene().createObject("P");
  sg::GameObject* child = scene().createObject("C", parent);
  child->addComponent<Recorder>();
  parent->setActive(false);
  auto* off = scene().createObject("D")->addComponent<Recorder>();
  off->setEnabled(false);
  rt.frames(3);
  auto started = [] {
    return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.ends_with(":start"); });
  };
  EXPECT_EQ(started(), 0);
  off->setEnabled(true);  // by its own switch
  rt.frame();
  EXPECT_EQ(calls.back(), "D:late");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "D:start"), 1);
  parent->setActive(true);  // by its parent's
  calls.clear();
  rt.frame();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"C:start", "C:fixed", "D:fixed", "C:update", "D:update", "C:late", "D:late"}));
  child->setActive(false);
  child->setActive(true);
  calls.clear();
  rt.frame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "C:start"), 0) << "a component starts once";
}

class alignas(64) Wide : public sg::Component {
 public:
  char bytes[64] = {};
};

// Components come from pools by size: those made one after another lie one after another, so
// the frame loop walks memory in order. Sanitizer builds use the heap (to see use after free).
// A size no other component of this program has, so that its pool holds no freed blocks.
class Odd : public sg::Component {
 public:
  char bytes[1000] = {};
};

TEST_F(Fixture, ComponentsOfATypeMadeInARowLieInARow) {
  std::vector<Odd*> made;
  sg::GameObject* o = scene().createObject("Row");
  for (int k = 0; k < 8; ++k) made.push_back(o->addComponent<Odd>());
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  for (std::size_t k = 1; k < made.size(); ++k)
    EXPECT_EQ(reinterpret_cast<char*>(made[k]) - reinterpret_cast<char*>(made[k - 1]),
              static_cast<std::ptrdiff_t>((sizeof(Odd) + 15) / 16 * 16));
#endif
  for (Odd* c : made) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % 16, 0u);
  auto* wide = o->addComponent<Wide>();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u) << "over-aligned types keep their alignment";
  scene().destroyNow(*o);
}

TEST_F(Fixture, IdleComponentsAreNotVisitedByTheFrameLoop) {
  sg::GameObject* o = scene().createObject("X");
  o->addComponent<Idle>();
  o->addComponent<Recorder>();
  EXPECT_EQ(scene().list(sg::kHookUpdate).size(), 1u);
  EXPECT_EQ(scene().allComponents().size(), 2u);
}

// Destroys the objects named in `victims` at once during its update; the frame goes on with the
// others, in their order.
class Reaper : public sg::Component {
 public:
  std::vector<sg::Handle<sg::GameObject>> victims;
  void update() override {
    calls.push_back(gameObject().name() + ":reap");
    for (auto& v : victims)
      if (sg::GameObject* o = v.get()) o->scene()->destroyNow(*o);
    victims.clear();
  }
};

// The scene's lists keep their order through destroys in and between frames: gaps close at the
// end of a frame, and between frames once they are half of the lists.
TEST_F(Fixture, DestroyNowLeavesTheOthersInOrderAndTheListsCompact) {
  std::vector<sg::GameObject*> objs;
  Reaper* reaper = nullptr;
  for (int k = 0; k < 8; ++k) {
    objs.push_back(scene().createObject("R" + std::to_string(k)));
    objs.back()->addComponent<Recorder>();
    if (k == 1) reaper = objs.back()->addComponent<Reaper>();
  }
  reaper->victims = {sg::Handle<sg::GameObject>(objs[0]), sg::Handle<sg::GameObject>(objs[3]),
                     sg::Handle<sg::GameObject>(objs[6])};
  calls.clear();
  rt.frame();  // the victims after R1 are gone before their turn; R0 already ran
  std::vector<std::string> updates;
  for (const std::string& c : calls)
    if (c.ends_with(":update") || c.ends_with(":reap")) updates.push_back(c);
  EXPECT_EQ(updates, (std::vector<std::string>{"R0:update", "R1:update", "R1:reap", "R2:update", "R4:update",
                                               "R5:update", "R7:update"}));
  EXPECT_EQ(scene().allComponents().size(), 6u) << "closed at the end of the frame";
  EXPECT_EQ(scene().list(sg::kHookUpdate).size(), 6u);

  // Between frames: R2, R4 and R5 leave gaps, half of the six; R1's two make them the larger part,
  // so the lists close.
  for (int k : {2, 4, 5}) scene().destroyNow(*objs[static_cast<std::size_t>(k)]);
  EXPECT_EQ(scene().allComponents().size(), 6u);
  scene().destroyNow(*objs[1]);
  EXPECT_EQ(scene().allComponents().size(), 1u);
  EXPECT_EQ(scene().list(sg::kHookUpdate).size(), 1u);
  calls.clear();
  rt.frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"R7:fixed", "R7:update", "R7:late"}));
  // A component of its own destroyed now leaves the same way.
  scene().destroyNow(*objs[7]->getComponent<Recorder>());
  EXPECT_TRUE(scene().allComponents().empty());
}

}  // namespace

namespace {

class ClickCounter : public sg::Component {
 public:
  int clicks = 0;
  void Count() { ++clicks; }
};
SG_COMPONENT(ClickCounter) { t.method("Count", &ClickCounter::Count); }

TEST_F(Fixture, ClickGoesToTheFirstActiveInteractableButtonOfThatName) {
  auto* counter = scene().createObject("Target")->addComponent<ClickCounter>();
  auto makeButton = [&](const char* panel, bool active, bool interactable) {
    sg::GameObject* p = scene().createObject(panel);
    sg::GameObject* b = scene().createObject("Home", p);
    auto* button = b->addComponent<sg::Button>();
    button->interactable = interactable;
    button->onClick.push_back(
        sg::ButtonBinding{sg::Handle<sg::GameObject>(&counter->gameObject()), "ClickCounter", "Count", "", false});
    p->setActive(active);
  };
  makeButton("HiddenPanel", false, true);
  makeButton("LockedPanel", true, false);
  makeButton("ShownPanel", true, true);
  rt.queueClick("Home");
  rt.frame();
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(Fixture, RoutineWaitingForTheNextFrameStandsStillWhilePaused) {
  auto* c = scene().createObject("R")->addComponent<Idle>();
  int steps = 0;
  auto routine = [](int& n) -> sg::Routine {
    for (;;) {
      ++n;
      co_await sg::NextFrame{};
    }
  };
  c->startRoutine(routine(steps));
  rt.frame();
  EXPECT_EQ(steps, 2);
  rt.time().setTimeScale(0.0f);
  rt.frames(5);
  EXPECT_EQ(steps, 2);
  rt.time().setTimeScale(1.0f);
  rt.frame();
  EXPECT_EQ(steps, 3);
}

}  // namespace

namespace {

// Leaves something behind when it goes, as a careless designer script might.
class LitterOnDestroy : public sg::Component {
 public:
  void onDestroy() override { gameObject().scene()->createObject("Litter")->addComponent<Recorder>(); }
};

TEST_F(Fixture, ObjectsMadeWhileASceneUnloadsNeverWake) {
  scene().createObject("L")->addComponent<LitterOnDestroy>();
  rt.frame();
  calls.clear();
  rt.scenes().registerScene("Next", [](sg::Scene&) {});
  rt.scenes().loadScene("Next");
  rt.frame();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Litter:", 0) == 0; }),
            0);
  EXPECT_EQ(rt.scenes().find("Litter"), nullptr);
}

}  // namespace

namespace {

// Keeps its object across scene loads as soon as it wakes, as a configuration holder does.
class KeepOnAwake : public sg::Component {
 public:
  void awake() override {
    calls.push_back(gameObject().name() + ":kept");
    scenes().dontDestroyOnLoad(gameObject());
  }
};
SG_COMPONENT(KeepOnAwake) {}

TEST_F(Fixture, ARootKeptDuringItsOwnAwakeLeavesEveryOtherRootToWake) {
  rt.scenes().registerScene("Boot", [](sg::Scene& s) {
    s.createObject("Keeper")->addComponent<KeepOnAwake>();
    s.createObject("Next")->addComponent<Recorder>();
    s.createObject("Last")->addComponent<Recorder>();
  });
  ASSERT_TRUE(rt.scenes().loadNow("Boot"));
  EXPECT_EQ(calls, (std::vector<std::string>{"Keeper:kept", "Next:awake", "Next:enable", "Last:awake", "Last:enable"}));
  EXPECT_NE(rt.scenes().persistentScene().findAny("Keeper"), nullptr);
}

}  // namespace
