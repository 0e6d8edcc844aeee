#include "platform/vehicle_kit/kit_car_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/type_registry.h"
#include "platform/scene3d/components.h"
#include "platform/vehicle_kit/kit_test_support.h"

namespace {

using sg::Key;
using sg::test::KitWorld;

// Counts what the vehicle drives through.
class GateCounter : public sg::Component {
 public:
  std::vector<std::string> entered;
  void onTriggerEnter(const sg::Handle<sg::Collider>& other) override { entered.push_back(other->gameObject().name()); }
};

struct Drive {
  KitWorld w;
  sg::GameObject* v = nullptr;
  sg::KitCarController* kit = nullptr;

  explicit Drive(const char* car, float groundLength = 600.0f) {
    w.ground("Ground", {0, -0.5f, groundLength / 2 - 20}, {40, 1, groundLength});
    v = w.vehicle(car, {0, 1, 0});
    kit = v->getComponent<sg::KitCarController>();
    w.rt().frames(50);  // lands and settles
  }
  sg::Runtime& rt() { return w.rt(); }
  sg::Rigidbody* body() { return kit->body(); }
  void key(Key k, bool down) {
    if (down)
      rt().input().queueKeyDown(k);
    else
      rt().input().queueKeyUp(k);
  }
  // Full throttle until the speed holds (or `frames` pass).
  float topSpeed(int frames = 800) {
    key(Key::Up, true);
    rt().frames(frames);
    key(Key::Up, false);
    rt().frames(1);
    return kit->forwardSpeed;
  }
};

// What the race relies on in every vehicle template: the kit car on a rigid body with four
// wheels, the contact watcher on the object with the colliders, and the fire child.
TEST(KitCarController, EveryRaceVehicleHasWhatTheRaceUses) {
  KitWorld w;
  for (const char* car : {"Car1", "Car2", "Car3", "Car4", "Car5"}) {
    SCOPED_TRACE(car);
    sg::GameObject* v = w.vehicle(car, {0, 1, 0});
    ASSERT_NE(v, nullptr);
    const auto* kit = v->getComponent<sg::KitCarController>();
    ASSERT_NE(kit, nullptr);
    EXPECT_FALSE(kit->canControl);
    EXPECT_NE(kit->body(), nullptr);
    for (const auto& wheel : kit->wheels) EXPECT_NE(wheel.get(), nullptr);
    EXPECT_NE(v->getComponent<sg::Collider>(), nullptr);
    const sg::TypeInfo* watcher = sg::TypeRegistry::instance().find("PlayerCollider");
    ASSERT_NE(watcher, nullptr);
    EXPECT_NE(v->getComponent(*watcher), nullptr);
    sg::GameObject* fire = nullptr;
    for (const auto& c : v->children())
      if (c->name() == "CarFire") fire = c.get();
    ASSERT_NE(fire, nullptr);
    const auto* fx = fire->getComponent<sg::ParticleSystem>();
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->isPlaying());  // it starts only in a fire
  }
}

TEST(KitCarController, DrivesOnlyWithTheDrivePermission) {
  Drive d("Car1");
  EXPECT_FALSE(d.kit->canControl);
  d.key(Key::Up, true);
  d.rt().frames(100);
  EXPECT_NEAR(d.v->transform().position().z, 0.0f, 0.05f);
  d.kit->canControl = true;
  d.rt().frames(100);
  EXPECT_GT(d.v->transform().position().z, 5.0f);
  EXPECT_GT(d.kit->forwardSpeed, 5.0f);
}

// Each way of driving, as the player holds it, and what the controller reads from it.
TEST(KitCarController, KeysJoystickAndPedalsGiveThrottleBrakeAndSteering) {
  struct Case {
    std::vector<Key> keys;
    float axis;
    const char* pedal;  // widget held, or nullptr
    float throttle, brake, steer;
  };
  const Case cases[] = {
      {{Key::Up}, 0, nullptr, 1, 0, 0},
      {{Key::W}, 0, nullptr, 1, 0, 0},
      {{Key::Down}, 0, nullptr, 0, 1, 0},
      {{Key::S}, 0, nullptr, 0, 1, 0},
      {{Key::Left}, 0, nullptr, 0, 0, -1},
      {{Key::A}, 0, nullptr, 0, 0, -1},
      {{Key::Right}, 0, nullptr, 0, 0, 1},
      {{Key::D}, 0, nullptr, 0, 0, 1},
      {{}, 0.4f, nullptr, 0, 0, 0.4f},         // the joystick's axis, as deflected
      {{Key::Right}, 0.5f, nullptr, 0, 0, 1},  // both together, within full lock
      {{}, 0, "Gas", 1, 0, 0},                 // the gas pedal on screen
      {{}, 0, "BrakePedal", 0, 1, 0},          // the brake pedal on screen
      {{Key::Up, Key::Left}, -0.3f, nullptr, 1, 0, -1},
  };
  for (const Case& c : cases) {
    KitWorld w;
    w.ground("Ground", {0, -0.5f, 0}, {40, 1, 40});
    for (const char* name : {"Gas", "BrakePedal"}) {
      sg::GameObject* p = w.scene->createObject(name);
      p->addComponent<sg::KitPedal>()->pedal =
          std::string(name) == "Gas" ? sg::KitPedal::Kind::Gas : sg::KitPedal::Kind::Brake;
    }
    sg::GameObject* v = w.vehicle("Car2", {0, 1, 0});
    auto* kit = v->getComponent<sg::KitCarController>();
    kit->canControl = true;
    for (Key k : c.keys) w.rt().input().queueKeyDown(k);
    w.rt().input().setAxis("Horizontal", c.axis);
    if (c.pedal) w.rt().queuePointerDown(c.pedal);
    w.rt().frames(2);
    EXPECT_FLOAT_EQ(kit->throttleInput, c.throttle);
    EXPECT_FLOAT_EQ(kit->brakeInput, c.brake);
    EXPECT_FLOAT_EQ(kit->steerInput, c.steer);
    if (c.pedal) {
      w.rt().queuePointerUp(c.pedal);
      w.rt().frames(2);
      EXPECT_FLOAT_EQ(kit->throttleInput + kit->brakeInput, 0.0f);
    }
  }
}

// The pedals on screen belong to their program: a pedal held in one game drives nothing in
// another one running beside it.
TEST(KitCarController, APedalDrivesOnlyTheVehiclesOfItsOwnProgram) {
  KitWorld held;
  KitWorld other;
  for (KitWorld* w : {&held, &other}) {
    w->ground("Ground", {0, -0.5f, 0}, {40, 1, 40});
    w->scene->createObject("Gas")->addComponent<sg::KitPedal>()->pedal = sg::KitPedal::Kind::Gas;
  }
  auto* mine = held.vehicle("Car2", {0, 1, 0})->getComponent<sg::KitCarController>();
  auto* theirs = other.vehicle("Car2", {0, 1, 0})->getComponent<sg::KitCarController>();
  mine->canControl = theirs->canControl = true;
  held.rt().queuePointerDown("Gas");
  held.rt().frames(2);
  other.rt().frames(2);
  EXPECT_FLOAT_EQ(mine->throttleInput, 1.0f);
  EXPECT_FLOAT_EQ(theirs->throttleInput, 0.0f) << "the other program's pedal is not this one's";
}

TEST(KitCarController, BrakeStopsThenReversesAndSteeringTurnsTheVehicle) {
  Drive d("Car3");
  d.kit->canControl = true;
  d.key(Key::Up, true);
  d.rt().frames(150);
  const float fast = d.kit->forwardSpeed;
  ASSERT_GT(fast, 10.0f);
  d.key(Key::Up, false);
  d.key(Key::Down, true);
  d.rt().frames(40);
  EXPECT_LT(d.kit->forwardSpeed, fast - 5.0f);
  d.rt().frames(250);
  EXPECT_LT(d.kit->forwardSpeed, -1.0f);  // stopped, then backing up
  EXPECT_GE(d.kit->forwardSpeed, -d.kit->reverseSpeed - 0.5f);
  d.key(Key::Down, false);
  d.key(Key::Up, true);
  d.key(Key::Right, true);
  d.rt().frames(200);
  EXPECT_GT(d.v->transform().eulerAngles().y, 20.0f);
  EXPECT_LT(d.v->transform().eulerAngles().y, 350.0f);
}

TEST(KitCarController, TheKinematicFlagFreezesTheVehicle) {
  Drive d("Car4");
  d.kit->canControl = true;
  d.key(Key::Up, true);
  d.rt().frames(100);
  d.body()->setKinematic(true);
  const sg::Vector3 at = d.v->transform().position();
  d.rt().frames(100);
  EXPECT_LT((d.v->transform().position() - at).magnitude(), 1e-4f);
}

// The five vehicles drive as their bars say: more power, a higher top speed, reached and held;
// the last one, with the most torque and four-wheel drive, starts far quicker than the first.
TEST(KitCarController, EachVehicleDrivesAsItsStatsSay) {
  float lastTop = 0.0f;
  std::vector<float> starts;
  for (const char* car : {"Car1", "Car2", "Car3", "Car4", "Car5"}) {
    SCOPED_TRACE(car);
    Drive d(car);
    d.kit->canControl = true;
    d.key(Key::Up, true);
    d.rt().frames(100);  // two seconds from rest
    starts.push_back(d.kit->forwardSpeed);
    const float top = d.topSpeed(350);
    EXPECT_GT(top, lastTop + 1.0f);
    EXPECT_NEAR(top, d.kit->topSpeed, 1.0f);
    // Straight on without a hand on the wheel: within 1 % of the distance.
    EXPECT_NEAR(d.v->transform().position().x, 0.0f, 0.01f * d.v->transform().position().z);
    lastTop = top;
  }
  EXPECT_GT(starts.back(), starts.front() * 1.6f);
}

// The pitfalls of fast wheeled bodies, on Bullet.
TEST(KitCarController, AtTopSpeedNoWallIsDrivenThrough) {
  Drive d("Car5");
  d.kit->canControl = true;
  d.key(Key::Up, true);
  d.rt().frames(300);
  const float speed = d.kit->forwardSpeed;
  ASSERT_GT(speed, 35.0f);
  // A thin wall 40 m ahead: one step moves the vehicle farther than the wall is thick.
  const float z = d.v->transform().position().z + 40.0f;
  d.w.ground("Wall", {0, 1.5f, z}, {40, 3, 0.1f});
  d.rt().frames(150);
  EXPECT_LT(d.v->transform().position().z, z);
}

TEST(KitCarController, AtTopSpeedAThinGateIsNeverSkipped) {
  Drive d("Car5");
  auto* counter = d.v->addComponent<GateCounter>();
  d.kit->canControl = true;
  d.key(Key::Up, true);
  d.rt().frames(300);
  ASSERT_GT(d.kit->forwardSpeed, 35.0f);
  const float z0 = d.v->transform().position().z;
  for (int k = 0; k < 10; ++k) {
    // Gates 5 cm thick, 13.3 m apart: nowhere near one step's travel (0.74 m) in line.
    d.w.ground("Gate" + std::to_string(k), {0, 1.0f, z0 + 30.0f + 13.3f * k}, {20, 4, 0.05f}, "Untagged", true);
  }
  d.rt().frames(250);
  ASSERT_GT(d.v->transform().position().z, z0 + 30.0f + 13.3f * 9);
  ASSERT_EQ(counter->entered.size(), 10u);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(counter->entered[static_cast<std::size_t>(k)], "Gate" + std::to_string(k));
}

TEST(KitCarController, AFastDropDoesNotFallThroughTheRoad) {
  KitWorld w;
  w.ground("Ground", {0, -0.05f, 0}, {40, 0.1f, 40});
  sg::GameObject* v = w.vehicle("Car5", {0, 60, 0});
  w.rt().frames(250);  // about 34 m/s when it lands
  EXPECT_GT(v->transform().position().y, -0.1f);
  EXPECT_LT(v->transform().position().y, 0.3f);
}

TEST(KitCarController, AVehicleAtRestStaysStill) {
  for (const char* car : {"Car1", "Car5"}) {
    SCOPED_TRACE(car);
    Drive d(car);
    d.rt().frames(100);
    const sg::Vector3 at = d.v->transform().position();
    const sg::Quaternion q = d.v->transform().rotation();
    float worst = 0.0f;
    for (int k = 0; k < 150; ++k) {
      d.rt().frames(1);
      worst = std::max(worst, (d.v->transform().position() - at).magnitude());
    }
    EXPECT_LT(worst, 0.002f);
    EXPECT_LT(sg::angle(d.v->transform().rotation(), q), 0.05f);
    EXPECT_LT(d.body()->velocity().magnitude(), 0.01f);
  }
}

}  // namespace
