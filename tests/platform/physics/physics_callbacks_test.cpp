// Contact and trigger callbacks: who hears them, in which order, and what callbacks that
// destroy objects or change the scene do to the rest of the step.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/physics/physics_components_test_support.h"

namespace {

using namespace physics_test;

// ---- contact and trigger callbacks ----------------------------------------------------------

class ArenaTest : public ScriptedPhysicsTest {
 protected:
  void SetUp() override {
    load([this](sg::Scene& s) {
      car = s.createObject("Car");
      car->setTag("Player");
      car->addComponent<sg::Rigidbody>();
      carBox = car->addComponent<sg::BoxCollider>();
      carListener = car->addComponent<PhysicsListener>();
      sg::GameObject* sensorObj = s.createObject("Sensor", car);
      sensor = sensorObj->addComponent<sg::SphereCollider>();
      sensor->setTrigger(true);
      sensorObj->addComponent<PhysicsListener>();
      wall = s.createObject("Wall");
      wall->setTag("Wall");
      wallBox = wall->addComponent<sg::BoxCollider>();
      wallListener = wall->addComponent<PhysicsListener>();
      sg::GameObject* gateObj = s.createObject("Gate");
      gateObj->setTag("Finish");
      gate = gateObj->addComponent<sg::BoxCollider>();
      gate->setTrigger(true);
      gateObj->addComponent<PhysicsListener>();
    });
  }

  sg::GameObject* car = nullptr;
  sg::GameObject* wall = nullptr;
  sg::BoxCollider* carBox = nullptr;
  sg::SphereCollider* sensor = nullptr;
  sg::BoxCollider* wallBox = nullptr;
  sg::BoxCollider* gate = nullptr;
  PhysicsListener* carListener = nullptr;
  PhysicsListener* wallListener = nullptr;
};

enum class Side { CarBox, Sensor, WallBox, Gate };

struct EventCase {
  const char* name;
  sg::PhysicsEvent::Kind kind;
  Side a;
  Side b;
  std::vector<std::string> expected;  // in delivery order
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class ArenaEvents : public ArenaTest, public ::testing::WithParamInterface<EventCase> {
 protected:
  sg::Collider& side(Side s) {
    switch (s) {
      case Side::CarBox:
        return *carBox;
      case Side::Sensor:
        return *sensor;
      case Side::WallBox:
        return *wallBox;
      case Side::Gate:
        return *gate;
    }
    return *carBox;
  }
};

TEST_P(ArenaEvents, ReachTheComponentsOfBothSidesOnce) {
  const EventCase& c = GetParam();
  queuePair(c.kind, side(c.a), side(c.b));
  runOneStep();
  EXPECT_EQ(heard, c.expected);
}

using K = sg::PhysicsEvent::Kind;
INSTANTIATE_TEST_SUITE_P(Cases, ArenaEvents,
                         ::testing::Values(
                             // Each side hears of the other object, with its name and tag.
                             EventCase{"CarHitsWall",
                                       K::ContactBegin,
                                       Side::CarBox,
                                       Side::WallBox,
                                       {"Car:enter:Wall:Wall", "Wall:enter:Car:Player"}},
                             EventCase{"CarLeavesWall",
                                       K::ContactEnd,
                                       Side::CarBox,
                                       Side::WallBox,
                                       {"Car:exit:Wall:Wall", "Wall:exit:Car:Player"}},
                             // The gate hears of the car and the car of the gate.
                             EventCase{"CarEntersGate",
                                       K::TriggerEnter,
                                       Side::Gate,
                                       Side::CarBox,
                                       {"Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"}},
                             EventCase{"CarLeavesGate",
                                       K::TriggerExit,
                                       Side::Gate,
                                       Side::CarBox,
                                       {"Gate:untrigger:Car:Player", "Car:untrigger:Gate:Finish"}},
                             // A sensor on a child: its own object and the car's Rigidbody object hear it, once each.
                             EventCase{"SensorTouchesWall",
                                       K::TriggerEnter,
                                       Side::Sensor,
                                       Side::WallBox,
                                       {"Sensor:trigger:Wall:Wall", "Car:trigger:Wall:Wall",
                                        "Wall:trigger:Sensor:Untagged"}}),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

TEST_F(ArenaTest, ContactPointsReachTheCollision) {
  queuePair(K::ContactBegin, *carBox, *wallBox, {{{0, 0.5f, 2}, {0, 0, -1}}});
  runOneStep();
  ASSERT_EQ(carListener->contacts.size(), 1u);
  EXPECT_TRUE(near(carListener->contacts[0].point, {0, 0.5f, 2}));
  EXPECT_TRUE(near(carListener->contacts[0].normal, {0, 0, -1}));
  ASSERT_EQ(wallListener->contacts.size(), 1u);
  EXPECT_TRUE(near(wallListener->contacts[0].normal, {0, 0, 1}));
}

// A switched-off component still hears its object's contacts (a finished, switched-off car still
// takes its crash rule); a switched-off object hears nothing.
TEST_F(ArenaTest, SwitchedOffComponentsHearContactsSwitchedOffObjectsDoNot) {
  wallListener->setEnabled(false);
  queuePair(K::ContactBegin, *carBox, *wallBox);
  runOneStep();
  EXPECT_EQ(heard, (std::vector<std::string>{"Car:enter:Wall:Wall", "Wall:enter:Car:Player"}));

  heard.clear();
  wall->setActive(false);
  queuePair(K::ContactEnd, *carBox, *wallBox);
  queuePair(K::TriggerEnter, *gate, *carBox);
  carListener->setEnabled(false);
  runOneStep();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"Car:exit:Wall:Wall", "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"}));
}

// Destroys the other object inside its contact callback and reads the collision afterwards.
class DestroysThenLooks : public sg::Component {
 public:
  sg::Collision kept;
  bool sawOtherFirst = false;
  bool otherGoneAfter = false;
  void onCollisionEnter(const sg::Collision& c) override {
    kept = c;
    sawOtherFirst = c.other != nullptr && c.other->name() == "Wall" && c.otherCollider;
    c.other->scene()->destroyNow(*c.other);
    otherGoneAfter = c.other == nullptr && !c.otherCollider && !kept.other;
  }
};

// The collision holds handles: after the callback destroyed the other object, it and every copy
// kept of it read as nothing (under AddressSanitizer a pointer here would read freed memory).
TEST_F(ArenaTest, ACollisionOutlivingTheOtherObjectReadsAsNothing) {
  auto* looker = car->addComponent<DestroysThenLooks>();
  queuePair(K::ContactBegin, *carBox, *wallBox);
  runOneStep();
  EXPECT_TRUE(looker->sawOtherFirst);
  EXPECT_TRUE(looker->otherGoneAfter);
  EXPECT_EQ(looker->kept.other, nullptr);
  EXPECT_EQ(looker->kept.otherCollider.get(), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"Car:enter:Wall:Wall"})) << "the wall is gone before its turn";
}

struct HavocCase {
  const char* name;
  bool wallActs;  // else the car acts
  PhysicsListener::Action action;
  std::vector<std::string> expected;
  std::size_t bodiesAfter;
};
void PrintTo(const HavocCase& c, std::ostream* os) { *os << c.name; }

class ArenaHavoc : public ArenaTest, public ::testing::WithParamInterface<HavocCase> {};

// The wall's side of the crash is reported first, then the car's, then the gate's and the car's
// side of the gate. A second listener on the wall comes after the first.
TEST_P(ArenaHavoc, CallbacksThatDestroyOrUnloadDoNotDerailTheRest) {
  const HavocCase& c = GetParam();
  auto* second = wall->addComponent<PhysicsListener>();
  second->label = "Wall#2";
  wallListener->label = "Wall#1";
  (c.wallActs ? wallListener : carListener)->action = c.action;
  queuePair(K::ContactBegin, *wallBox, *carBox);
  queuePair(K::TriggerEnter, *gate, *carBox);
  if (c.action == PhysicsListener::Action::LoadSceneNow) {
    sys->fixedStep(0.02f);  // a scene change right inside the dispatch
  } else {
    runOneStep();
    rt.frame();
  }
  EXPECT_EQ(heard, c.expected);
  EXPECT_EQ(sys->bodyCount(), c.bodiesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArenaHavoc,
    ::testing::Values(
        // Nobody acts: everyone hears everything; car, wall and gate are three bodies.
        HavocCase{"Calm",
                  false,
                  PhysicsListener::Action::None,
                  {"Wall#1:enter:Car:Player", "Wall#2:enter:Car:Player", "Car:enter:Wall:Wall",
                   "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"},
                  3},
        // The wall destroys itself: its second listener and the car's report about it are dropped.
        HavocCase{"WallDestroysItself",
                  true,
                  PhysicsListener::Action::DestroyOwnObject,
                  {"Wall#1:enter:Car:Player", "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"},
                  2},
        // The wall destroys the car: nothing more is said about the car, nor to it.
        HavocCase{"WallDestroysTheCar", true, PhysicsListener::Action::DestroyOther, {"Wall#1:enter:Car:Player"}, 2},
        // A scene change asked for in a callback happens at the end of the frame: the step's
        // callbacks all run first, and the new scene starts with no bodies of the old one.
        HavocCase{"CarLoadsASceneLater",
                  false,
                  PhysicsListener::Action::LoadSceneLater,
                  {"Wall#1:enter:Car:Player", "Wall#2:enter:Car:Player", "Car:enter:Wall:Wall",
                   "Gate:trigger:Car:Player", "Car:trigger:Gate:Finish"},
                  0},
        // A scene replaced inside the callback: nothing of the old one is called afterwards.
        HavocCase{"WallLoadsASceneNow", true, PhysicsListener::Action::LoadSceneNow, {"Wall#1:enter:Car:Player"}, 0}),
    [](const ::testing::TestParamInfo<HavocCase>& info) { return info.param.name; });

// A trigger callback that destroys the other object at once: the other side's callbacks about it
// are dropped, a handle kept from the call resolves to nothing, and the step's later callbacks
// still run (under AddressSanitizer nothing reads freed memory).
TEST_F(ArenaTest, TriggerCallbackDestroyingTheOtherNowLetsTheStepGoOn) {
  const sg::Handle<sg::GameObject> carAlive(car), wallAlive(wall);
  auto* gateListener = gate->gameObject().getComponent<PhysicsListener>();
  gateListener->action = PhysicsListener::Action::DestroyOther;
  queuePair(K::TriggerEnter, *gate, *carBox);   // the gate's side first: the car goes
  queuePair(K::TriggerEnter, *sensor, *gate);   // the car's sensor went with it
  queuePair(K::TriggerEnter, *wallBox, *gate);  // the wall hears the gate, then the gate destroys it
  runOneStep();
  EXPECT_EQ(heard, (std::vector<std::string>{"Gate:trigger:Car:Player", "Wall:trigger:Gate:Finish",
                                             "Gate:trigger:Wall:Wall"}));
  EXPECT_FALSE(carAlive);
  EXPECT_FALSE(wallAlive);
  EXPECT_FALSE(gateListener->lastTrigger) << "the kept handle to the wall's collider is empty";
  EXPECT_EQ(sys->bodyCount(), 1u);
  rt.frame();
  EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
