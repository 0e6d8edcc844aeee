/*
 * Checks the sensor under a car that reacts to stunt blocks: entering one resets the car and takes
 * one chance from the HUD. The fixture loads a level with a HUD, a car that counts its resets, the
 * sensor as the car's child, and two colliders that differ in name. The tests call the sensor's
 * methods directly instead of moving bodies through physics, then read the reset count and the
 * chances left.
 */
#include "stunt/startpoint.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/type_registry.h"
#include "platform/physics/physics_components.h"
#include "stunt/hud_test_support.h"

namespace {

// The car's root: counts the sensor's named messages.
class SensorTestCar : public sg::Component {
 public:
  int resets = 0;
  void ResetCarStateToStart() { ++resets; }
};
// Registers the method under its name, since C++ alone offers no way to find a method from a
// string.
SG_COMPONENT(SensorTestCar) { t.method("ResetCarStateToStart", &SensorTestCar::ResetCarStateToStart); }

class StartpointFixture : public hud_test::HudTest {
 protected:
  void SetUp() override {
    // The lambda fills the fixture's pointers when the scene is built, so they are usable only
    // after loadLevel().
    rt.scenes().registerScene("Level1", [this](sg::Scene& s) {
      hud_test::buildLevel(s, level);
      sg::GameObject* root = s.createObject("car");
      car = root->addComponent<SensorTestCar>();
      sensor = s.createObject("StartPointSensor", root)->addComponent<Startpoint>();
      block = s.createObject("Container")->addComponent<sg::BoxCollider>();
      other = s.createObject("Containers")->addComponent<sg::BoxCollider>();
    });
    loadLevel();
  }

  SensorTestCar* car = nullptr;
  Startpoint* sensor = nullptr;
  sg::BoxCollider* block = nullptr;
  sg::BoxCollider* other = nullptr;
};

TEST_F(StartpointFixture, StartPublishesTheSensor) { EXPECT_EQ(Startpoint::Static.get(), sensor); }

TEST_F(StartpointFixture, EachStuntBlockEntryResetsTheCarAndCostsAChance) {
  sensor->onTriggerEnter(block);
  EXPECT_EQ(car->resets, 1);
  EXPECT_EQ(level.hud->chancesCount, 4);
  // The same block enters again without leaving: each call counts, taking the chances from 5 to 4
  // to 3.
  sensor->onTriggerEnter(block);
  EXPECT_EQ(car->resets, 2);
  EXPECT_EQ(level.hud->chancesCount, 3);
}

// A designer's count at the bottom of the range stays there.
TEST_F(StartpointFixture, ChancesStopAtTheBottomOfTheirRange) {
  // One below the smallest int cannot be represented, and signed overflow is undefined, so the
  // count has to hold here.
  level.hud->chancesCount = std::numeric_limits<int>::min();
  sensor->onTriggerEnter(block);
  EXPECT_EQ(level.hud->chancesCount, std::numeric_limits<int>::min());
}

TEST_F(StartpointFixture, OnlyAnObjectNamedExactlyContainerCounts) {
  // One collider is renamed for each round. The near misses include an extra letter, a lower-case
  // first letter and a trailing blank, so neither prefix nor case-blind matching would pass.
  for (const char* name : {"Containers", "container", "Container ", "LevelFinish", ""}) {
    other->gameObject().setName(name);
    sensor->onTriggerEnter(other);
  }
  EXPECT_EQ(car->resets, 0);
  EXPECT_EQ(level.hud->chancesCount, 5);
}

TEST_F(StartpointFixture, ResetReachesTheParentOnly) {
  sensor->Reset();
  EXPECT_EQ(car->resets, 1);
  EXPECT_EQ(level.hud->chancesCount, 5) << "a reset alone costs nothing";
}

TEST_F(StartpointFixture, SensorWithoutAReceiverStillCostsAChance) {
  auto* loose = rt.scenes().activeScene()->createObject("LooseSensor")->addComponent<Startpoint>();
  loose->Reset();  // no parent at all
  auto* parent = rt.scenes().activeScene()->createObject("Plain");
  auto* child = rt.scenes().activeScene()->createObject("Sensor", parent)->addComponent<Startpoint>();
  child->Reset();  // a parent without ResetCarStateToStart
  child->onTriggerEnter(block);
  EXPECT_EQ(level.hud->chancesCount, 4) << "the chance is still taken";
  // The fixture's car is in the same scene but is not this sensor's parent, so the message must
  // not reach it.
  EXPECT_EQ(car->resets, 0);
}

TEST_F(StartpointFixture, CrashAfterTheHudsSceneIsGoneOnlyResetsTheCar) {
  // A sensor living on in a scene that has no HUD: the class-wide HUD resolves to nothing.
  rt.scenes().registerScene("NoHud", [this](sg::Scene& s) {
    // Repoints car, sensor and block at this scene's objects. The level's HUD is not built here,
    // so the test reads no chances afterwards.
    sg::GameObject* root = s.createObject("car");
    car = root->addComponent<SensorTestCar>();
    sensor = s.createObject("StartPointSensor", root)->addComponent<Startpoint>();
    block = s.createObject("Container")->addComponent<sg::BoxCollider>();
  });
  loadLevel("NoHud");
  // Stops the test if a HUD is still reachable, because the entry below would then not exercise
  // the case without one.
  ASSERT_EQ(Zor_IngameUiControl::Static.get(), nullptr);
  sensor->onTriggerEnter(block);
  EXPECT_EQ(car->resets, 1);
}

}  // namespace
