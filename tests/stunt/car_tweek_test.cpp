/*
 * Checks that CarTweek limits only the vertical part of a car's velocity, and only when it is
 * called. The fixture puts a Player-tagged car with a rigidbody and a separate CarTweek object
 * into one scene and runs a frame, so the component knows its car before a test sets a limit and a
 * velocity.
 */
#include "stunt/car_tweek.h"

#include <gtest/gtest.h>

#include "platform/core/type_registry.h"
#include "stunt/assist_test_support.h"

namespace {

using assist_test::near;

class CarTweekTest : public assist_test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    load([this](sg::Scene& s) {
      sg::GameObject* car = s.createObject("Car");
      car->setTag("Player");
      body = car->addComponent<sg::Rigidbody>();
      car->addComponent<sg::BoxCollider>();
      tweek = s.createObject("Tweaks")->addComponent<CarTweek>();
    });
    rt.frame();  // set-up finds the car
  }
  sg::Rigidbody* body = nullptr;
  CarTweek* tweek = nullptr;
};

struct ClampCase {
  float limit;
  sg::Vector3 before;
  sg::Vector3 after;
};

TEST_F(CarTweekTest, ClampsOnlyTheVerticalSpeed) {
  const ClampCase cases[] = {
      {1.0f, {3.0f, 7.0f, -2.0f}, {3.0f, 1.0f, -2.0f}},    // rising too fast
      {1.0f, {0.0f, -5.0f, 12.0f}, {0.0f, -1.0f, 12.0f}},  // falling too fast
      {1.0f, {4.0f, 0.5f, 4.0f}, {4.0f, 0.5f, 4.0f}},      // within the limit
      {2.5f, {-1.0f, 9.0f, 0.0f}, {-1.0f, 2.5f, 0.0f}},    // a designer limit
  };
  // The limit works in both directions: with 1, y = 7 becomes 1 and y = -5 becomes -1, while x and
  // z stay as they were.
  for (const ClampCase& c : cases) {
    tweek->limit = c.limit;
    body->setVelocity(c.before);
    // Reached by name, as a scene binding calls it.
    ASSERT_TRUE(sg::TypeRegistry::call(*tweek, "rigidbodyfunction"));
    EXPECT_TRUE(near(body->velocity(), c.after)) << "limit " << c.limit << ", y " << c.before.y;
  }
}

TEST_F(CarTweekTest, NothingCallsItOnItsOwn) {
  body->setVelocity({0.0f, 30.0f, 0.0f});
  rt.frames(10);
  EXPECT_FLOAT_EQ(body->velocity().y, 30.0f);
}

}  // namespace
