// The rules above every backend: the same answers from Bullet and from the scripted world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/physics_scripted/scripted_world.h"

namespace {

using sg::BodyDesc;
using sg::PhysicsWorld;
using sg::Vector3;

// One physics implementation to run the rules against. The name also becomes part of the test's
// name, where GoogleTest accepts only letters, digits and underscores.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<PhysicsWorld>()> make;
};
// GoogleTest finds this by argument-dependent lookup and prints the name as the parameter; without
// it, it would fall back to dumping the struct's bytes.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

// Each rule runs once per backend, on a world made afresh in SetUp, so no body or setting passes
// from one test to another. A rule added here has to hold for both backends.
class PhysicsRules : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { world = GetParam().make(); }
  // Makes a body with a single default shape, so 0 is its only valid shape index. The default
  // place, 5 m up, is the position that the non-finite test expects to find unchanged.
  sg::BodyId body(BodyDesc::Type type, Vector3 at = {0, 5, 0}) {
    BodyDesc d;
    d.type = type;
    d.position = at;
    d.shapes.emplace_back();
    return world->createBody(d);
  }
  std::unique_ptr<PhysicsWorld> world;
};

const float kNan = std::nanf("");
const float kInf = INFINITY;

TEST_P(PhysicsRules, NonFiniteInputChangesNothing) {
  const sg::BodyId crate = body(BodyDesc::Type::Dynamic);
  // A velocity other than zero tells a refused write, which leaves (1, 2, 3), from one that resets
  // the value.
  world->setVelocity(crate, {1, 2, 3});
  // One bad component is enough to refuse the whole vector: the finite zeros beside the NaN must
  // not get through either, so the position stays (0, 5, 0).
  world->setPosition(crate, {kNan, 0, 0});
  world->setRotation(crate, {0, kInf, 0, 1});
  world->setVelocity(crate, {0, kNan, 0});
  world->setAngularVelocity(crate, {kInf, 0, 0});
  world->addVelocityChange(crate, {kNan, kNan, kNan});
  world->setCenterOfMass(crate, {kNan, 0, 0});
  world->setGravity({0, kNan, 0});
  EXPECT_EQ(world->position(crate), (Vector3{0, 5, 0}));
  EXPECT_EQ(world->velocity(crate), (Vector3{1, 2, 3}));
  EXPECT_EQ(world->angularVelocity(crate), (Vector3{}));
  EXPECT_EQ(world->centerOfMass(crate), (Vector3{}));
  EXPECT_EQ(world->gravity(), (Vector3{0, -9.81f, 0}));
  EXPECT_FALSE(world->raycast({kNan, 0, 0}, {0, -1, 0}, 10));
  EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 0}, 10)) << "no direction";
  EXPECT_FALSE(world->raycast({0, 0, 0}, {0, -1, 0}, kInf));

  // A description with non-finite numbers still makes a body, at the defaults.
  BodyDesc d;
  // The fallback also takes the vector as a whole: (NaN, 1, 1) becomes the origin, not (0, 1, 1).
  d.position = {kNan, 1, 1};
  d.mass = kNan;
  const sg::BodyId odd = world->createBody(d);
  ASSERT_TRUE(world->isAlive(odd));
  EXPECT_EQ(world->position(odd), (Vector3{}));
  EXPECT_EQ(world->mass(odd), 1.0f);
}

TEST_P(PhysicsRules, DeadIdsAnswerWithNeutralValues) {
  const sg::BodyId gone = body(BodyDesc::Type::Dynamic);
  BodyDesc car;
  car.shapes.emplace_back();
  const sg::BodyId carBody = world->createBody(car);
  // The type is left at BodyDesc's default, which has to be one that carries wheels; the ASSERT
  // below makes sure the wheel was alive before its body goes.
  const sg::WheelId wheel = world->addWheel(carBody, {});
  ASSERT_TRUE(world->isAlive(wheel));
  world->destroyBody(gone);
  world->destroyBody(carBody);
  world->destroyBody(carBody);  // twice is harmless
  EXPECT_FALSE(world->isAlive(gone));
  EXPECT_FALSE(world->isAlive(wheel)) << "wheels go with their body";
  EXPECT_EQ(world->position(gone), (Vector3{}));
  EXPECT_EQ(world->mass(gone), 0.0f);
  EXPECT_FALSE(world->isShapeEnabled(gone, 0));
  world->setMotorTorque(wheel, 100);
  EXPECT_EQ(world->motorTorque(wheel), 0.0f);
  EXPECT_FALSE(world->groundHit(wheel));
  // Both outputs start with values that are not neutral, so the checks below prove that a failed
  // call still overwrites them with the zero vector and the identity rotation.
  Vector3 p{1, 1, 1};
  sg::Quaternion q{0, 1, 0, 0};
  EXPECT_FALSE(world->wheelWorldPose(wheel, p, q));
  EXPECT_EQ(p, (Vector3{}));
  EXPECT_EQ(q, sg::Quaternion{});
}

TEST_P(PhysicsRules, OnlyDynamicBodiesMoveAndCarryWheels) {
  const sg::BodyId ground = body(BodyDesc::Type::Static, {});
  const sg::BodyId lift = body(BodyDesc::Type::Kinematic);
  for (sg::BodyId b : {ground, lift}) {
    world->setVelocity(b, {0, 1, 0});
    world->addVelocityChange(b, {0, 1, 0});
    EXPECT_EQ(world->velocity(b), (Vector3{}));
    // A refused wheel is reported through the id itself: addWheel still returns one, but it is not
    // alive.
    EXPECT_FALSE(world->isAlive(world->addWheel(b, {}))) << "wheels need a body made dynamic";
  }
  world->setKinematic(ground, true);
  EXPECT_FALSE(world->isKinematic(ground)) << "static stays static";
  EXPECT_TRUE(world->isKinematic(lift));

  // A dynamic body made kinematic stops, and starts again from rest.
  const sg::BodyId crate = body(BodyDesc::Type::Dynamic);
  world->setVelocity(crate, {3, 0, 0});
  world->setKinematic(crate, true);
  EXPECT_EQ(world->velocity(crate), (Vector3{}));
  world->setKinematic(crate, false);
  EXPECT_EQ(world->velocity(crate), (Vector3{}));
  world->setShapeEnabled(crate, 5, false);  // past the last shape: nothing
  EXPECT_TRUE(world->isShapeEnabled(crate, 0));

  // Wheel sizes below the least sensible are raised to it.
  sg::WheelDesc tiny;
  tiny.radius = -1;
  // NaN compares false with every number, so whether a plain minimum or maximum catches it depends
  // on the order of its operands. This checks that it ends at the lower limit like the negative
  // radius.
  tiny.suspensionDistance = kNan;
  const sg::WheelId w = world->addWheel(crate, tiny);
  EXPECT_EQ(world->radius(w), 0.01f);
  EXPECT_EQ(world->suspensionDistance(w), 0.001f);
}

TEST_P(PhysicsRules, AStepOfNoTimeOnlyEmptiesTheEvents) {
  // NaN, zero and a negative time are the three kinds of step that must not simulate anything.
  world->step(kNan);
  world->step(0);
  world->step(-0.02f);
  EXPECT_TRUE(world->events().empty());
}

// The last argument turns each parameter into a suffix, so a failure reads as
// Backends/PhysicsRules.<rule>/Bullet or /Scripted instead of /0 or /1. The suffixes must be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P(Backends, PhysicsRules,
                         ::testing::Values(Backend{"Bullet", [] { return sg::makeBulletPhysicsWorld(); }},
                                           Backend{"Scripted",
                                                   [] {
                                                     return std::unique_ptr<PhysicsWorld>(
                                                         std::make_unique<sg::ScriptedPhysicsWorld>());
                                                   }}),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
