// A fast, swept body running head-on into a wall: the finish banner of a stunt level is such a
// wall, and the car has to touch it (a contact event) in the very step it gets there, stay on
// this side of it and stop pushing into it. Every case steps the fixed 0.02 s of the frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics_test_support.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"

namespace sg {
namespace {

constexpr float kDt = 0.02f;
constexpr uint64_t kGroundTag = 1;
constexpr uint64_t kWallTag = 9;
constexpr uint64_t kBodyTag = 100;
constexpr uint64_t kSensorTag = 101;

// The wall: 0.5 m thick, 4 m high, 24 m wide, its near face at z = 30.
constexpr float kWallNear = 30.0f;
constexpr float kWallThickness = 0.5f;
// The body's front starts this far along +z, off any step boundary at the speeds below.
constexpr float kFrontStart = 0.13f;
// Contacts begin within 1 cm; the solver may let a body sink in a little more than that.
constexpr float kTouch = 0.01f;
constexpr float kSink = 0.02f;

using test::box;

struct HeadOnCase {
  const char* name;
  enum { Chassis, ChassisWithRoofSensor, Ball, WheeledCar } body;
  float speed;  // m/s along +z
};

class ContinuousContact : public ::testing::TestWithParam<HeadOnCase> {
 protected:
  std::unique_ptr<PhysicsWorld> world_ = makeBulletPhysicsWorld();
  PhysicsWorld& w() { return *world_; }

  BodyId addStatic(Vector3 at, Vector3 half, uint64_t user) {
    BodyDesc d;
    d.type = BodyDesc::Type::Static;
    d.position = at;
    d.shapes = {box(half, {}, user)};
    return w().createBody(d);
  }

  // The body with its front face at z = front; returns it and how far its front lies ahead of
  // its frame's origin.
  BodyId addMover(const HeadOnCase& c, float front, float& reach) {
    BodyDesc d;
    d.type = BodyDesc::Type::Dynamic;
    d.continuous = true;
    d.mass = 1000.0f;
    const Vector3 chassisHalf{0.9f, 0.3f, 2.0f};
    switch (c.body) {
      case HeadOnCase::Chassis:
        d.shapes = {box(chassisHalf, {}, kBodyTag)};
        reach = chassisHalf.z;
        d.position = {0, 2, front - reach};
        break;
      case HeadOnCase::ChassisWithRoofSensor:
        // The stunt car's roof sensor: a trigger riding on the body, which must not be what
        // stops it at the wall nor what touches it.
        d.shapes = {box(chassisHalf, {}, kBodyTag), box({0.6f, 0.15f, 1.3f}, {0, 0.45f, 0}, kSensorTag, true)};
        reach = chassisHalf.z;
        d.position = {0, 2, front - reach};
        break;
      case HeadOnCase::Ball: {
        ShapeDesc s;
        s.kind = ShapeDesc::Kind::Sphere;
        s.radius = 0.3f;
        s.userData = kBodyTag;
        d.shapes = {s};
        d.mass = 5.0f;
        reach = s.radius;
        d.position = {0, 2, front - reach};
        break;
      }
      case HeadOnCase::WheeledCar:
        // The stunt car's chassis and wheels, standing on the ground.
        d.shapes = {box(chassisHalf, {0, 0.3f, 0}, kBodyTag)};
        reach = chassisHalf.z;
        d.position = {0, 0.3f, front - reach};
        break;
    }
    const BodyId body = w().createBody(d);
    if (c.body == HeadOnCase::WheeledCar) {
      w().setCenterOfMass(body, {0, -0.25f, 0.1f});
      for (const Vector3 at : {Vector3{-0.85f, 0.35f, 1.3f}, Vector3{0.85f, 0.35f, 1.3f}, Vector3{-0.85f, 0.35f, -1.3f},
                               Vector3{0.85f, 0.35f, -1.3f}}) {
        WheelDesc wd;
        wd.localPosition = at;
        wd.radius = 0.36f;
        wd.suspensionDistance = 0.3f;
        wd.forwardFriction = 1.2f;
        wd.sidewaysFriction = 1.6f;
        wheels_.push_back(w().addWheel(body, wd));
      }
    }
    return body;
  }

  std::vector<WheelId> wheels_;

  bool hasEvent(PhysicsEvent::Kind kind, uint64_t self, uint64_t other) const {
    for (const PhysicsEvent& e : world_->events())
      if (e.kind == kind && e.self == self && e.other == other) return true;
    return false;
  }
};

TEST_P(ContinuousContact, StopsAtTheWallTouchingItInTheStepItArrives) {
  const HeadOnCase& c = GetParam();
  const bool wheeled = c.body == HeadOnCase::WheeledCar;
  addStatic({0, 2, kWallNear + kWallThickness / 2}, {12, 2, kWallThickness / 2}, kWallTag);
  if (wheeled) {
    addStatic({0, -0.5f, 0}, {50, 0.5f, 100}, kGroundTag);
  } else {
    w().setGravity({0, 0, 0});  // nothing but the wall to meet
  }
  float reach = 0;
  const BodyId body = addMover(c, kFrontStart, reach);
  if (wheeled) {
    // Settle on the springs first, then drive into the wall at full throttle.
    for (int k = 0; k < 50; ++k) w().step(kDt);
    for (std::size_t k = 0; k < 2; ++k) w().setMotorTorque(wheels_[k], 1200.0f);
  }
  const float startFront = w().position(body).z + reach;
  w().setVelocity(body, {0, 0, c.speed});

  // Without the wall the front would reach it during this step (counted from 1).
  const int due = static_cast<int>(std::ceil((kWallNear - startFront) / (c.speed * kDt)));
  const int steps = due + 50;
  int arrived = 0;  // first step that ended with the front at the wall
  int began = 0;    // step of the contact's begin event
  int begins = 0;
  for (int k = 1; k <= steps; ++k) {
    w().step(kDt);
    const float front = w().position(body).z + reach;
    ASSERT_LE(front, kWallNear + kSink) << "through the wall at step " << k << " (front at " << front << ")";
    if (arrived == 0 && front >= kWallNear - kTouch) arrived = k;
    if (hasEvent(PhysicsEvent::Kind::ContactBegin, kBodyTag, kWallTag)) {
      ++begins;
      if (began == 0) began = k;
      EXPECT_TRUE(hasEvent(PhysicsEvent::Kind::ContactBegin, kWallTag, kBodyTag)) << "the wall's side, step " << k;
    }
    EXPECT_FALSE(hasEvent(PhysicsEvent::Kind::ContactBegin, kSensorTag, kWallTag)) << "the sensor is no collider";
    if (arrived != 0) {
      // At the wall and from then on: no more motion into it, and the contact holds. A car
      // still under throttle gains a little speed from its tyres in every step, which the wall
      // takes off again: it creeps no closer.
      EXPECT_LE(w().velocity(body).z, wheeled ? 0.2f : 0.05f) << "still moving into the wall at step " << k;
      EXPECT_LE(front, kWallNear + 0.005f) << "pushing on into the wall at step " << k;
      EXPECT_GE(front, kWallNear - 0.05f) << "bounced off at step " << k;
      EXPECT_FALSE(hasEvent(PhysicsEvent::Kind::ContactEnd, kBodyTag, kWallTag)) << "let go at step " << k;
    }
  }
  ASSERT_NE(arrived, 0) << "never reached the wall";
  EXPECT_EQ(began, arrived) << "the contact must begin in the step the body gets to the wall";
  EXPECT_EQ(begins, 1);
  if (!wheeled) {
    // Nothing slows a free body before the wall: it arrives exactly when its speed says.
    EXPECT_EQ(arrived, due);
  } else {
    // The car stays on its wheels beside the wall, still on the ground.
    EXPECT_NEAR(w().position(body).y, 0.24f, 0.1f);
  }
}

INSTANTIATE_TEST_SUITE_P(HeadOn, ContinuousContact,
                         ::testing::Values(
                             // 0.4 m a step into a 0.5 m wall.
                             HeadOnCase{"ChassisAt20", HeadOnCase::Chassis, 20.0f},
                             // 0.8 m a step: more than the wall is thick.
                             HeadOnCase{"ChassisAt40", HeadOnCase::Chassis, 40.0f},
                             HeadOnCase{"ChassisWithRoofSensorAt30", HeadOnCase::ChassisWithRoofSensor, 30.0f},
                             // A small body: 0.7 m a step, more than its own size.
                             HeadOnCase{"BallAt35", HeadOnCase::Ball, 35.0f},
                             // The car on its wheels, driven on into the wall after it gets there.
                             HeadOnCase{"WheeledCarAt25", HeadOnCase::WheeledCar, 25.0f},
                             HeadOnCase{"WheeledCarAt40", HeadOnCase::WheeledCar, 40.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sg

namespace sg {
namespace {

// --- Sliding along the ground -------------------------------------------------------------
// A car that lands sideways at the edge of a road piece slides and spins on its chassis, its
// underside a few millimetres above the road. The sweep must not take the road it rests on for
// an obstacle ahead: the body goes on sliding as its velocity says.

struct SlideCase {
  const char* name;
  bool continuous;
  Vector3 spin;  // rad/s
};

class ContinuousSlide : public ::testing::TestWithParam<SlideCase> {};

// The swept chassis finds the road right under it at a fraction near 0 in every step; taking
// that for an obstacle put the body back there each step, so it kept its 13 m/s without moving
// (in Level3 a car landing sideways on its chassis stood so until the stuck-car rescue).
TEST_P(ContinuousSlide, SpinningChassisOnTheGroundKeepsSliding) {
  const SlideCase& c = GetParam();
  std::unique_ptr<PhysicsWorld> w = makeBulletPhysicsWorld();
  BodyDesc ground;
  ground.type = BodyDesc::Type::Static;
  ground.position = {0, -0.5f, 0};
  ground.shapes = {box({50, 0.5f, 200}, {}, kGroundTag)};
  w->createBody(ground);
  BodyDesc car;
  car.type = BodyDesc::Type::Dynamic;
  car.mass = 1000.0f;
  car.continuous = c.continuous;
  car.position = {0, 0.0024f, 0};
  car.shapes = {box({0.9f, 0.3f, 2.0f}, {0, 0.3f, 0}, kBodyTag)};
  const BodyId body = w->createBody(car);
  w->setCenterOfMass(body, {0, -0.25f, 0.1f});
  w->setVelocity(body, {6, 0, 12});
  w->setAngularVelocity(body, c.spin);
  for (int k = 0; k < 10; ++k) w->step(kDt);
  // 13.4 m/s for 0.2 s is 2.7 m; the road's friction takes some of it.
  const Vector3 p = w->position(body);
  EXPECT_GT(std::hypot(p.x, p.z), 1.5f) << "stuck at (" << p.x << ", " << p.y << ", " << p.z << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, ContinuousSlide,
                         ::testing::Values(SlideCase{"NoSpin", true, {0, 0, 0}},
                                           // A car steering as it slides.
                                           SlideCase{"SlowYaw", true, {0, -0.3f, 0}},
                                           // The car's yaw on Level3's second landing.
                                           SlideCase{"FastYaw", true, {0, -3.2f, 0}},
                                           // Control: without the sweep the same body slides.
                                           SlideCase{"FastYawDiscrete", false, {0, -3.2f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sg
