// The scripted physics world: it reports exactly what the test told it and simulates nothing,
// while keeping the real world's id and "dynamic bodies only" rules.
#include "platform/physics_scripted/scripted_world.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sg {
namespace {

// Passed to step and compared exactly with lastStepDt, so the world must hand the value back
// without rounding it.
constexpr float kDt = 0.02f;

// Describes a body with two shapes, so indexes 0 and 1 exist and 2 does not. The turned rotation
// matters too: with an identity one, a wheel pose that ignored the body's rotation would still
// pass.
BodyDesc bodyDesc(BodyDesc::Type type, Vector3 at = {}, float mass = 1200.0f) {
  BodyDesc d;
  d.type = type;
  d.position = at;
  d.rotation = Quaternion::fromEuler(0, 90, 0);
  d.mass = mass;
  d.shapes.resize(2);
  return d;
}

class ScriptedWorld : public ::testing::Test {
 protected:
  // Must stay above car_: members are initialised in declaration order, and car_ is created by
  // calling this world. GoogleTest builds a fresh fixture for each test, so each starts with one
  // dynamic body at (1, 2, 3) and no history.
  ScriptedPhysicsWorld w_;
  BodyId car_ = w_.createBody(bodyDesc(BodyDesc::Type::Dynamic, {1, 2, 3}));
};

TEST_F(ScriptedWorld, BodiesKeepWhatIsSet) {
  EXPECT_EQ(w_.position(car_), (Vector3{1, 2, 3}));
  EXPECT_EQ(w_.rotation(car_), Quaternion::fromEuler(0, 90, 0));
  EXPECT_EQ(w_.mass(car_), 1200.0f);
  w_.setPosition(car_, {4, 5, 6});
  w_.setRotation(car_, Quaternion::fromEuler(0, 0, 10));
  w_.setVelocity(car_, {0, 0, 10});
  w_.setAngularVelocity(car_, {0, 1, 0});
  w_.setCenterOfMass(car_, {0, -0.3f, 0.2f});
  // Velocity changes add to what is there and are not divided by the mass: (0, 0, 10) + (0, 0, 1)
  // + (0.5, 0, 0) gives (0.5, 0, 11).
  w_.addVelocityChange(car_, {0, 0, 1});
  w_.addVelocityChange(car_, {0.5f, 0, 0});
  EXPECT_EQ(w_.position(car_), (Vector3{4, 5, 6}));
  EXPECT_EQ(w_.rotation(car_), Quaternion::fromEuler(0, 0, 10));
  EXPECT_EQ(w_.velocity(car_), (Vector3{0.5f, 0, 11}));
  EXPECT_EQ(w_.angularVelocity(car_), (Vector3{0, 1, 0}));
  EXPECT_EQ(w_.centerOfMass(car_), (Vector3{0, -0.3f, 0.2f}));
  w_.setShapeEnabled(car_, 1, false);
  EXPECT_TRUE(w_.isShapeEnabled(car_, 0));
  EXPECT_FALSE(w_.isShapeEnabled(car_, 1));
  EXPECT_FALSE(w_.isShapeEnabled(car_, 2));  // no such shape
  w_.setGravity({0, -20, 0});
  EXPECT_EQ(w_.gravity(), (Vector3{0, -20, 0}));
}

TEST_F(ScriptedWorld, StepMovesNothing) {
  w_.setVelocity(car_, {0, 0, 10});
  // Ten steps of 0.02 at a speed of 10 would carry a simulated body 2 units, from z = 3 to z = 5.
  // Here the position stays put, and only the step count and the last dt change.
  for (int i = 0; i < 10; ++i) w_.step(kDt);
  EXPECT_EQ(w_.position(car_), (Vector3{1, 2, 3}));
  EXPECT_EQ(w_.velocity(car_), (Vector3{0, 0, 10}));
  EXPECT_EQ(w_.stepCount(), 10);
  EXPECT_EQ(w_.lastStepDt(), kDt);
}

TEST_F(ScriptedWorld, OnlyDynamicBodiesArePushed) {
  const BodyId ground = w_.createBody(bodyDesc(BodyDesc::Type::Static));
  const BodyId lift = w_.createBody(bodyDesc(BodyDesc::Type::Kinematic));
  // The description asked for 1200, but a static body reports no mass.
  EXPECT_EQ(w_.mass(ground), 0.0f);
  EXPECT_TRUE(w_.isKinematic(lift));
  // Static bodies ignore the switch, so ground is neither kinematic now nor turned dynamic by a
  // later setKinematic(false).
  w_.setKinematic(ground, true);
  EXPECT_FALSE(w_.isKinematic(ground));

  w_.setVelocity(car_, {0, 0, 10});
  w_.setKinematic(car_, true);  // held, as on a respawn: it stops
  EXPECT_TRUE(w_.isKinematic(car_));
  EXPECT_EQ(w_.velocity(car_), Vector3{});
  // By now car_ is kinematic as well, so the loop covers a static body, a body created kinematic
  // and a dynamic one that was switched. Each call is dropped silently.
  for (BodyId held : {ground, lift, car_}) {
    w_.setVelocity(held, {1, 1, 1});
    w_.addVelocityChange(held, {0, 0, 1});
    w_.setAngularVelocity(held, {1, 0, 0});
    w_.addForce(held, {1, 0, 0});
    w_.addForceAtPosition(held, {1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(w_.velocity(held), Vector3{});
    EXPECT_EQ(w_.angularVelocity(held), Vector3{});
  }
  // Refused forces leave no record either, so code under test that pushes a held body shows up as
  // an empty list.
  EXPECT_TRUE(w_.appliedForces().empty());
  w_.setPosition(car_, {0, 10, 0});  // but it can be put anywhere
  EXPECT_EQ(w_.position(car_), (Vector3{0, 10, 0}));
  w_.setKinematic(car_, false);
  w_.addVelocityChange(car_, {0, 0, 1});
  // The speed of 10 from before the hold does not return on release: the result is (0, 0, 1), not
  // (0, 0, 11).
  EXPECT_EQ(w_.velocity(car_), (Vector3{0, 0, 1}));
}

TEST_F(ScriptedWorld, ForcesAreRecordedInOrder) {
  // The two forces at a point are opposite and act at mirrored x positions, with a plain force
  // between them, so a swapped or merged entry would fail the checks below.
  w_.addForceAtPosition(car_, {0, 100, 0}, {-0.8f, 0, 1.4f});
  w_.addForce(car_, {5, 0, 0});
  w_.addForceAtPosition(car_, {0, -100, 0}, {0.8f, 0, 1.4f});
  const auto& f = w_.appliedForces();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].body, car_);
  EXPECT_EQ(f[0].force, (Vector3{0, 100, 0}));
  EXPECT_EQ(f[0].position, (Vector3{-0.8f, 0, 1.4f}));
  // An empty position is what tells addForce from addForceAtPosition in the record.
  EXPECT_FALSE(f[1].position.has_value());
  EXPECT_EQ(f[1].force, (Vector3{5, 0, 0}));
  // Comparing an optional with a plain vector is false when the optional is empty, so this also
  // proves that a position was recorded.
  EXPECT_EQ(f[2].position, (Vector3{0.8f, 0, 1.4f}));
  EXPECT_EQ(w_.velocity(car_), Vector3{});  // recorded, not integrated
  w_.step(kDt);
  EXPECT_EQ(w_.appliedForces().size(), 3u);  // kept until the test clears them
  w_.clearAppliedForces();
  EXPECT_TRUE(w_.appliedForces().empty());
}

TEST_F(ScriptedWorld, WheelsReportWhatTheTestSays) {
  WheelDesc d;
  d.localPosition = {0.8f, -0.15f, 1.4f};
  d.radius = 0.35f;
  d.suspensionDistance = 0.25f;
  const WheelId wheel = w_.addWheel(car_, d);
  ASSERT_FALSE(wheel.isNull());
  // Only a dynamic body is shown to accept wheels; a static one yields a null id instead of an
  // error.
  EXPECT_TRUE(w_.addWheel(w_.createBody(bodyDesc(BodyDesc::Type::Static)), d).isNull());
  EXPECT_EQ(w_.radius(wheel), 0.35f);
  EXPECT_EQ(w_.suspensionDistance(wheel), 0.25f);

  w_.setMotorTorque(wheel, 50);
  w_.setBrakeTorque(wheel, 300);
  w_.setSteerAngle(wheel, -12);
  EXPECT_EQ(w_.motorTorque(wheel), 50.0f);
  EXPECT_EQ(w_.brakeTorque(wheel), 300.0f);
  EXPECT_EQ(w_.steerAngle(wheel), -12.0f);

  // Grounded flag and hit are set separately, so a test can give any combination.
  EXPECT_FALSE(w_.isGrounded(wheel));
  EXPECT_FALSE(w_.groundHit(wheel).has_value());
  w_.setGrounded(wheel, true);
  EXPECT_TRUE(w_.isGrounded(wheel));
  EXPECT_FALSE(w_.groundHit(wheel).has_value());
  // The hit comes back field by field as given, including the userData and the force that a
  // simulation would otherwise work out.
  w_.setGroundHit(wheel, WheelHit{{1, 0, 2}, {0, 1, 0}, 77, 3000});
  ASSERT_TRUE(w_.groundHit(wheel).has_value());
  EXPECT_EQ(w_.groundHit(wheel)->point, (Vector3{1, 0, 2}));
  EXPECT_EQ(w_.groundHit(wheel)->userData, 77u);
  EXPECT_EQ(w_.groundHit(wheel)->force, 3000.0f);
  // Leaving the ground does not erase the hit. Only the nullopt below removes it, so a test that
  // wants an airborne wheel without a hit must clear both.
  w_.setGrounded(wheel, false);
  EXPECT_TRUE(w_.groundHit(wheel).has_value());
  w_.setGroundHit(wheel, std::nullopt);
  EXPECT_FALSE(w_.groundHit(wheel).has_value());

  // Until a pose is set, the wheel sits at its mount, turned by the body and the steer.
  Vector3 p;
  Quaternion q;
  w_.wheelWorldPose(wheel, p, q);
  // The expected point is the mount turned by the body and moved to its position, with no
  // suspension travel added although suspensionDistance is 0.25. The tolerance only covers float
  // rounding.
  EXPECT_NEAR(distance(p, w_.position(car_) + w_.rotation(car_) * d.localPosition), 0.0f, 1e-5f);
  // The -12 comes from setSteerAngle above. It is applied on the right, so the wheel steers about
  // the body's own up axis.
  EXPECT_LT(angle(q, w_.rotation(car_) * Quaternion::angleAxis(-12, Vector3::up())), 0.01f);
  w_.setWheelPose(wheel, {9, 8, 7}, Quaternion::fromEuler(30, 0, 0));
  w_.wheelWorldPose(wheel, p, q);
  // A set pose replaces the derived one entirely: neither the body's transform nor the steer angle
  // is mixed in, hence the exact comparison.
  EXPECT_EQ(p, (Vector3{9, 8, 7}));
  EXPECT_EQ(q, Quaternion::fromEuler(30, 0, 0));
}

TEST_F(ScriptedWorld, RaycastsAnswerAsSetAndAreRecorded) {
  // With no answer set, the ray misses, but the query is still recorded. That is why two queries
  // are expected below and the second ray is at index 1.
  EXPECT_FALSE(w_.raycast({0, 1, 0}, Vector3::down(), 5).has_value());
  w_.setRaycastResult(RayHit{{0, 0, 0}, {0, 1, 0}, 1.0f, 42, car_});
  // The ray ignores car_, yet the scripted hit that carries car_ still comes back: the arguments
  // are recorded, not used to filter the answer.
  const std::optional<RayHit> hit = w_.raycast({0, 1, 0}, Vector3::down(), 5, car_, true);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->userData, 42u);
  EXPECT_EQ(hit->distance, 1.0f);
  ASSERT_EQ(w_.raycastQueries().size(), 2u);
  const auto& q = w_.raycastQueries()[1];
  EXPECT_EQ(q.origin, (Vector3{0, 1, 0}));
  EXPECT_EQ(q.direction, Vector3::down());
  EXPECT_EQ(q.maxDistance, 5.0f);
  EXPECT_EQ(q.ignore, car_);
  EXPECT_TRUE(q.hitTriggers);
  // The first ray left the argument out, so this pins its default to false.
  EXPECT_FALSE(w_.raycastQueries()[0].hitTriggers);
  w_.clearRaycastQueries();
  EXPECT_TRUE(w_.raycastQueries().empty());
}

TEST_F(ScriptedWorld, QueuedEventsArriveWithTheNextStepOnly) {
  PhysicsEvent hit;
  hit.kind = PhysicsEvent::Kind::ContactBegin;
  hit.self = 1;
  hit.other = 2;
  hit.selfBody = car_;
  hit.points = {{{0, 0, 2}, {0, 0, -1}}};
  PhysicsEvent gate;
  gate.kind = PhysicsEvent::Kind::TriggerEnter;
  gate.self = 1;
  gate.other = 9;
  w_.queueEvent(hit);
  w_.queueEvent(gate);
  // Queueing alone publishes nothing. A step moves the queue into events(), in the order queued.
  EXPECT_TRUE(w_.events().empty());
  w_.step(kDt);
  ASSERT_EQ(w_.events().size(), 2u);
  EXPECT_EQ(w_.events()[0].kind, PhysicsEvent::Kind::ContactBegin);
  EXPECT_EQ(w_.events()[0].points.size(), 1u);
  EXPECT_EQ(w_.events()[0].selfBody, car_);
  EXPECT_EQ(w_.events()[1].other, 9u);
  // The queue is empty now, so this step replaces the previous events with none. Code that reads
  // events must do so between one step and the next.
  w_.step(kDt);
  EXPECT_TRUE(w_.events().empty());
}

TEST_F(ScriptedWorld, DeadIdsResolveToNothing) {
  WheelDesc d;
  d.radius = 0.35f;
  const WheelId wheel = w_.addWheel(car_, d);
  w_.setVelocity(car_, {1, 1, 1});
  w_.destroyBody(car_);
  // Position and mass differ from both the old body's and zero, so values leaking between the new
  // body and the stale id would be noticed.
  const BodyId fresh = w_.createBody(bodyDesc(BodyDesc::Type::Dynamic, {7, 7, 7}, 5));
  // An assertion, because the rest depends on it: only when the slot is reused does the stale id
  // point at a living body's index and have to be told apart by generation.
  ASSERT_EQ(fresh.index, car_.index);  // same slot, new generation
  // Covers both a stale id and a default one that never named a body. Writes are ignored and reads
  // give zero, false or null.
  for (BodyId dead : {car_, BodyId{}}) {
    EXPECT_FALSE(w_.isAlive(dead));
    w_.setPosition(dead, {1, 1, 1});
    w_.setVelocity(dead, {1, 1, 1});
    w_.addVelocityChange(dead, {1, 1, 1});
    w_.setKinematic(dead, true);
    w_.addForce(dead, {1, 0, 0});
    EXPECT_EQ(w_.position(dead), Vector3{});
    EXPECT_EQ(w_.velocity(dead), Vector3{});
    EXPECT_EQ(w_.mass(dead), 0.0f);
    EXPECT_FALSE(w_.isKinematic(dead));
    EXPECT_TRUE(w_.addWheel(dead, d).isNull());
  }
  EXPECT_TRUE(w_.appliedForces().empty());
  // The writes through the stale car_ carried the same index as fresh, so these values show that
  // none of them landed on it.
  EXPECT_EQ(w_.position(fresh), (Vector3{7, 7, 7}));
  EXPECT_EQ(w_.velocity(fresh), Vector3{});
  EXPECT_FALSE(w_.isKinematic(fresh));

  EXPECT_FALSE(w_.isAlive(wheel));  // the wheel went with its body
  w_.setMotorTorque(wheel, 5);
  w_.setGrounded(wheel, true);
  w_.setGroundHit(wheel, WheelHit{});
  w_.setWheelPose(wheel, {1, 1, 1}, {});
  EXPECT_EQ(w_.motorTorque(wheel), 0.0f);
  EXPECT_FALSE(w_.isGrounded(wheel));
  EXPECT_FALSE(w_.groundHit(wheel).has_value());
  EXPECT_EQ(w_.radius(wheel), 0.0f);
  // Filled with other values first, so the checks prove that a dead wheel's pose is written as
  // zero and identity rather than left alone.
  Vector3 p{1, 1, 1};
  Quaternion q = Quaternion::fromEuler(1, 2, 3);
  w_.wheelWorldPose(wheel, p, q);
  EXPECT_EQ(p, Vector3{});
  EXPECT_EQ(q, Quaternion{});
}

}  // namespace
}  // namespace sg
