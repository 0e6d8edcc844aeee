#include "stunt/anti_roll_wheels.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "stunt/assist_test_support.h"

namespace {

using assist_test::near;

// One axle of a car tagged "Player": left wheel at x = -1, right at x = +1, both radius 0.4 and
// suspension distance 0.3, so a hit 0.55 below the suspension top is travel 0.5.
class AntiRollWheelsTest : public assist_test::PhysicsSceneTest {
 protected:
  void build(const sg::Vector3& carEuler) {
    load([this, carEuler](sg::Scene& s) {
      car = s.createObject("Car");
      car->setTag("Player");
      car->transform().setEulerAngles(carEuler);
      body = car->addComponent<sg::Rigidbody>();
      car->addComponent<sg::BoxCollider>();
      left = makeWheel(s, "WheelL", {-1.0f, 0.0f, 1.0f});
      right = makeWheel(s, "WheelR", {1.0f, 0.0f, 1.0f});
      sg::GameObject* axle = s.createObject("FrontAxle");
      bar = axle->addComponent<AntiRollWheels>();
      bar->WheelL = left;
      bar->WheelR = right;
    });
  }

  sg::WheelCollider* makeWheel(sg::Scene& s, const char* name, const sg::Vector3& local) {
    sg::GameObject* w = s.createObject(name, car);
    w->transform().setLocalPosition(local);
    auto* wheel = w->addComponent<sg::WheelCollider>();
    wheel->setRadius(0.4f);
    wheel->setSuspensionDistance(0.3f);
    return wheel;
  }

  // Ground under a wheel at `depth` below its suspension top, measured along the wheel's own axes.
  void ground(sg::WheelCollider& wheel, std::optional<float> depth) {
    if (!depth) {
      world->setGroundHit(wheel.wheel(), std::nullopt);
      return;
    }
    sg::WheelHit hit;
    hit.point = wheel.transform().transformPoint({0.0f, -*depth, 0.0f});
    hit.normal = wheel.transform().up();
    world->setGroundHit(wheel.wheel(), hit);
  }

  std::vector<sg::ScriptedPhysicsWorld::AppliedForce> forcesOfOneStep() {
    world->clearAppliedForces();
    runOneStep();
    return world->appliedForces();
  }

  sg::GameObject* car = nullptr;
  sg::Rigidbody* body = nullptr;
  sg::WheelCollider* left = nullptr;
  sg::WheelCollider* right = nullptr;
  AntiRollWheels* bar = nullptr;
};

struct AxleCase {
  const char* name;
  sg::Vector3 carEuler;
  std::optional<float> leftDepth;  // nullopt: wheel in the air
  std::optional<float> rightDepth;
  std::optional<float> leftUp;  // expected force along the left wheel's up vector
  std::optional<float> rightUp;
};

class AntiRollAxle : public AntiRollWheelsTest, public ::testing::WithParamInterface<AxleCase> {};

TEST_P(AntiRollAxle, PushesEachGroundedWheelAlongItsUpVector) {
  const AxleCase& c = GetParam();
  build(c.carEuler);
  ground(*left, c.leftDepth);
  ground(*right, c.rightDepth);

  const auto forces = forcesOfOneStep();

  std::size_t expected = (c.leftUp ? 1u : 0u) + (c.rightUp ? 1u : 0u);
  ASSERT_EQ(forces.size(), expected);
  std::size_t k = 0;
  for (auto [wheel, up] : {std::pair{left, c.leftUp}, std::pair{right, c.rightUp}}) {
    if (!up) continue;
    const auto& f = forces[k++];
    EXPECT_EQ(f.body, body->body());
    EXPECT_TRUE(near(f.force, wheel->transform().up() * *up, 0.05f))
        << wheel->gameObject().name() << ": " << f.force.x << " " << f.force.y << " " << f.force.z;
    ASSERT_TRUE(f.position.has_value());
    EXPECT_TRUE(near(*f.position, wheel->transform().position()));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AntiRollAxle,
                         ::testing::Values(
                             // Travel 0.5 left, 0.7 right: F = -1000, the left side is lifted, the right pulled down.
                             AxleCase{"BothGrounded", {0, 0, 0}, 0.55f, 0.61f, 1000.0f, -1000.0f},
                             // Same travels on a car rolled 25 degrees and turned: travel is measured along the wheel.
                             AxleCase{"BothGroundedRolledCar", {0, 70, 25}, 0.55f, 0.61f, 1000.0f, -1000.0f},
                             // Equal travel: the bar is at rest but still acts on both wheels.
                             AxleCase{"EqualTravel", {0, 0, 0}, 0.52f, 0.52f, 0.0f, 0.0f},
                             // The right wheel hangs free: its travel counts as 1 and it gets no force.
                             AxleCase{"OnlyLeftGrounded", {0, 0, 0}, 0.55f, std::nullopt, 2500.0f, std::nullopt},
                             // The left wheel hangs free: travel 1 against 0.7, only the right wheel is pushed.
                             AxleCase{"OnlyRightGrounded", {0, 0, 0}, std::nullopt, 0.61f, std::nullopt, 1500.0f},
                             // Nothing touches: no force at all.
                             AxleCase{
                                 "NeitherGrounded", {0, 0, 0}, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
                         [](const ::testing::TestParamInfo<AxleCase>& info) { return info.param.name; });

TEST_F(AntiRollWheelsTest, StiffnessScalesTheForce) {
  build({0, 0, 0});
  bar->AntiRoll = 200.0f;
  ground(*left, 0.55f);
  ground(*right, 0.61f);
  const auto forces = forcesOfOneStep();
  ASSERT_EQ(forces.size(), 2u);
  EXPECT_NEAR(forces[0].force.y, 40.0f, 1e-3f);
  EXPECT_NEAR(forces[1].force.y, -40.0f, 1e-3f);
}

TEST_F(AntiRollWheelsTest, ActsOncePerPhysicsStep) {
  build({0, 0, 0});
  ground(*left, 0.55f);
  ground(*right, 0.61f);
  world->clearAppliedForces();
  const int before = world->stepCount();
  rt.frames(30);
  EXPECT_EQ(world->appliedForces().size(), 2u * static_cast<std::size_t>(world->stepCount() - before));
}

TEST_F(AntiRollWheelsTest, WithoutAPlayerObjectNothingIsPushed) {
  build({0, 0, 0});
  ground(*left, 0.55f);
  ground(*right, 0.61f);
  runOneStep();
  // A fresh scene whose car is not tagged "Player".
  load(
      [this](sg::Scene& s) {
        car = s.createObject("Car");
        body = car->addComponent<sg::Rigidbody>();
        left = makeWheel(s, "WheelL", {-1.0f, 0.0f, 1.0f});
        right = makeWheel(s, "WheelR", {1.0f, 0.0f, 1.0f});
        bar = s.createObject("Axle")->addComponent<AntiRollWheels>();
        bar->WheelL = left;
        bar->WheelR = right;
      },
      "Untagged");
  ground(*left, 0.55f);
  ground(*right, 0.61f);
  EXPECT_TRUE(forcesOfOneStep().empty());
}

}  // namespace
