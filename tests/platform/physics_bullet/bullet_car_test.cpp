// The raycast car on the Bullet world: standing without jitter (the third thing fast stunt cars
// break in naive physics), driving, braking, wheel poses, respawning, and bit-identical runs.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics_bullet/bullet_records.h"
#include "platform/physics_bullet/bullet_world_test_support.h"

namespace sg {
namespace {

using namespace bullet_test;

// --- The car -------------------------------------------------------------------------------

class BulletCar : public BulletWorld {
 protected:
  void SetUp() override {
    addGround(w());
    car_ = addCar(w(), {0, kCarSpawnHeight, 0});
  }
  void settle() { run(w(), 2 * kStepsPerSecond); }
  void drive(float torque) {
    w().setMotorTorque(car_.wheels[0], torque);
    w().setMotorTorque(car_.wheels[1], torque);
  }
  void steer(float degrees) {
    w().setSteerAngle(car_.wheels[0], degrees);
    w().setSteerAngle(car_.wheels[1], degrees);
  }
  float forwardSpeed() { return dot(w().velocity(car_.body), forwardOf(w(), car_.body)); }
  Car car_;
};

TEST_F(BulletCar, ParkedCarDoesNotJitter) {
  settle();
  const Vector3 parked = w().position(car_.body);
  const Quaternion parkedRotation = w().rotation(car_.body);
  float drift = 0, turn = 0, speed = 0;
  run(w(), 5 * kStepsPerSecond, [&](int) {
    drift = std::max(drift, distance(w().position(car_.body), parked));
    turn = std::max(turn, angle(w().rotation(car_.body), parkedRotation));
    speed = std::max({speed, w().velocity(car_.body).magnitude(), w().angularVelocity(car_.body).magnitude()});
  });
  EXPECT_LT(drift, 0.001f);
  EXPECT_LT(turn, 0.05f);
  EXPECT_LT(speed, 0.01f);
  // It sits level at the height its springs carry it.
  EXPECT_NEAR(w().position(car_.body).x, 0.0f, 0.001f);
  EXPECT_NEAR(w().position(car_.body).z, 0.0f, 0.001f);
  EXPECT_LT(angle(parkedRotation, Quaternion{}), 0.5f);
}

TEST_F(BulletCar, ParkedWheelsStandOnTheGroundCarryingTheCar) {
  settle();
  float carried = 0;
  for (WheelId wheel : car_.wheels) {
    ASSERT_TRUE(w().isGrounded(wheel));
    const std::optional<WheelHit> hit = w().groundHit(wheel);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userData, kGroundTag);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    carried += hit->force;
    Vector3 centre;
    Quaternion turn;
    w().wheelWorldPose(wheel, centre, turn);
    EXPECT_NEAR(centre.y, kWheelRadius, 0.005f);  // the tyre touches the ground
    EXPECT_NEAR(centre.x, hit->point.x, 0.005f);  // right above its contact
    EXPECT_NEAR(centre.z, hit->point.z, 0.005f);
    EXPECT_EQ(w().radius(wheel), kWheelRadius);
    EXPECT_EQ(w().suspensionDistance(wheel), 0.3f);
    // Seen from the top of its suspension the hit is part way along the travel (0 fully
    // compressed, 1 hanging free): 1200 kg on four 35 kN/m springs sag some 8.4 cm of 30.
    const Vector3 mount = w().position(car_.body) + w().rotation(car_.body) * Vector3{0, -0.15f, 0};
    const float travel = (mount.y - hit->point.y - kWheelRadius) / 0.3f;
    EXPECT_NEAR(travel, (0.3f - kCarMass * 9.81f / 4 / 35000.0f) / 0.3f, 0.02f);
  }
  EXPECT_NEAR(carried, kCarMass * 9.81f, kCarMass * 9.81f * 0.02f);
}

TEST_F(BulletCar, AirborneWheelsFindNoGroundNotEvenTheirOwnChassis) {
  // The wheel rays start inside the chassis box; in the air they must see nothing.
  w().setPosition(car_.body, {0, 20, 0});
  w().step(kDt);
  for (WheelId wheel : car_.wheels) {
    EXPECT_FALSE(w().isGrounded(wheel));
    EXPECT_FALSE(w().groundHit(wheel).has_value());
    Vector3 centre;
    Quaternion turn;
    w().wheelWorldPose(wheel, centre, turn);
    // Hanging at full extension below its mount.
    EXPECT_NEAR(w().position(car_.body).y - centre.y, 0.15f + 0.3f, 1e-3f);
  }
}

TEST_F(BulletCar, WheelRaysLookThroughTriggers) {
  // A sensor of its own under the chassis and a big checkpoint volume around the car.
  Car sensed = addCar(w(), {10, kCarSpawnHeight, 0}, {box({1, 0.3f, 2.5f}, {0, -0.5f, 0}, 101, true)});
  addBody(w(), BodyDesc::Type::Static, {10, 1, 0}, {box({4, 1, 4}, {}, 2, true)});
  settle();
  for (WheelId wheel : sensed.wheels) {
    const std::optional<WheelHit> hit = w().groundHit(wheel);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userData, kGroundTag);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
  }
  EXPECT_NEAR(w().position(sensed.body).y, w().position(car_.body).y, 1e-3f);
}

struct DriveCase {
  const char* name;
  float torque;           // on each front wheel, N·m
  float steer;            // front wheels, degrees
  float minForwardSpeed;  // after 4 s, m/s (signed)
  float maxForwardSpeed;
  int sideSign;     // sign of the sideways displacement (+1 right, -1 left, 0 none)
  int headingSign;  // sign of the heading change
};

class BulletDriving : public BulletCar, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(BulletDriving, CarGoesWhereItsWheelsSay) {
  const DriveCase& c = GetParam();
  settle();
  drive(c.torque);
  steer(c.steer);
  EXPECT_EQ(w().motorTorque(car_.wheels[0]), c.torque);
  EXPECT_EQ(w().steerAngle(car_.wheels[1]), c.steer);
  run(w(), 4 * kStepsPerSecond);
  const float v = forwardSpeed();
  EXPECT_GE(v, c.minForwardSpeed);
  EXPECT_LE(v, c.maxForwardSpeed);
  const Vector3 p = w().position(car_.body);
  const float heading = headingDegrees(w(), car_.body);
  if (c.sideSign == 0) {
    EXPECT_NEAR(p.x, 0.0f, 0.05f);
    EXPECT_NEAR(heading, 0.0f, 0.5f);
  } else {
    EXPECT_GT(p.x * c.sideSign, 1.0f);
    EXPECT_GT(heading * c.headingSign, 10.0f);
  }
  for (WheelId wheel : car_.wheels) EXPECT_TRUE(w().isGrounded(wheel));
}

INSTANTIATE_TEST_SUITE_P(Cases, BulletDriving,
                         ::testing::Values(
                             // Front-wheel drive pulls it along +Z, straight.
                             DriveCase{"Forward", 1000, 0, 8, 20, 0, 0},
                             // Negative torque backs it up along -Z.
                             DriveCase{"Reverse", -1000, 0, -20, -8, 0, 0},
                             // Steering positive turns it right, toward +X, heading growing.
                             DriveCase{"SteerRight", 1000, 20, 4, 20, 1, 1},
                             // Steering negative turns it left.
                             DriveCase{"SteerLeft", 1000, -20, 4, 20, -1, -1},
                             // Without torque a parked car stays parked, steered or not.
                             DriveCase{"NoTorque", 0, 20, -0.01f, 0.01f, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletCar, BrakesStopTheCarAndDoNotReverseIt) {
  settle();
  drive(1500);
  run(w(), 3 * kStepsPerSecond);
  ASSERT_GT(forwardSpeed(), 8.0f);
  drive(0);
  for (WheelId wheel : car_.wheels) w().setBrakeTorque(wheel, 3000);
  EXPECT_EQ(w().brakeTorque(car_.wheels[3]), 3000.0f);
  float furthest = -1e9f;
  int stoppedAt = -1;
  run(w(), 4 * kStepsPerSecond, [&](int i) {
    furthest = std::max(furthest, w().position(car_.body).z);
    if (stoppedAt < 0 && std::fabs(forwardSpeed()) < 0.05f) stoppedAt = i;
  });
  ASSERT_GE(stoppedAt, 0);
  EXPECT_LT(stoppedAt * kDt, 2.0f);  // about 1 g of grip from some 10 m/s
  // Held by its brakes it only rocks back on its springs, it does not roll backwards.
  EXPECT_GT(w().position(car_.body).z, furthest - 0.03f);
  EXPECT_LT(w().velocity(car_.body).magnitude(), 0.01f);
}

TEST_F(BulletCar, CoastingCarRollsOnAndSlowsOnlyALittle) {
  settle();
  drive(1500);
  run(w(), 3 * kStepsPerSecond);
  drive(0);
  const float before = forwardSpeed();
  run(w(), kStepsPerSecond);
  EXPECT_LT(forwardSpeed(), before);
  EXPECT_GT(forwardSpeed(), before - 0.5f);  // rolling resistance only
}

// Spin angle, in degrees, of a wheel that is not steered: its rotation relative to the body is
// a turn about +X.
float spinDegrees(const PhysicsWorld& w, BodyId body, WheelId wheel) {
  Vector3 centre;
  Quaternion turn;
  w.wheelWorldPose(wheel, centre, turn);
  const Quaternion local = w.rotation(body).inverse() * turn;
  return 2 * std::atan2(local.x, local.w) * kRad2Deg;
}

TEST_F(BulletCar, WheelPosesFollowSteerAndSpin) {
  settle();
  steer(20);
  drive(800);
  Vector3 start;
  Quaternion unused;
  w().wheelWorldPose(car_.wheels[2], start, unused);
  run(w(), kStepsPerSecond);
  const Quaternion body = w().rotation(car_.body);
  for (int i = 0; i < 4; ++i) {
    Vector3 centre;
    Quaternion turn;
    w().wheelWorldPose(car_.wheels[i], centre, turn);
    // Spin turns about the axle; steer turns the axle itself: +20° swings it toward -Z.
    const Vector3 axle = body.inverse() * (turn * Vector3::right());
    const float steerRad = (i < 2 ? 20.0f : 0.0f) * kDeg2Rad;
    EXPECT_NEAR(axle.x, std::cos(steerRad), 1e-3f) << i;
    EXPECT_NEAR(axle.z, -std::sin(steerRad), 1e-3f) << i;
    EXPECT_NEAR(centre.y, kWheelRadius, 0.02f) << i;
  }
  Vector3 centre;
  w().wheelWorldPose(car_.wheels[2], centre, unused);
  EXPECT_GT(distance(centre, start), 0.5f);  // it went with the car
  // Rolling forward the tyre spins about +X (its top moving toward +Z) by the distance it rolled
  // over its radius.
  const float before = spinDegrees(w(), car_.body, car_.wheels[2]);
  w().step(kDt);
  Vector3 after;
  w().wheelWorldPose(car_.wheels[2], after, unused);
  const float rolled = distance(after, centre) / kWheelRadius * kRad2Deg;
  ASSERT_GT(rolled, 1.0f);
  float turned = spinDegrees(w(), car_.body, car_.wheels[2]) - before;
  if (turned < -180) turned += 360;
  EXPECT_NEAR(turned, rolled, 0.05f * rolled);
}

// A wheel's steer and spin turns are Bullet's own quaternions of those angles, bit for bit,
// however they are worked out (a kept turn, or both halves of the angle at once).
TEST(BulletWheelTurn, IsBulletsQuaternionOfTheAngleBitForBit) {
  const btVector3 axes[2] = {btVector3(1, 0, 0), btVector3(0, 1, 0)};
  auto bits = [](const btQuaternion& q) {
    return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.x()), std::bit_cast<uint32_t>(q.y()),
                                   std::bit_cast<uint32_t>(q.z()), std::bit_cast<uint32_t>(q.w())};
  };
  std::vector<float> angles = {0.0f, -0.0f, 1e-30f, -1e-7f, 0.5f, -3.14159265f, 6.2831853f, 100.0f, -2.5e4f, 3e7f};
  for (int k = 0; k < 4000; ++k) angles.push_back(std::ldexp(static_cast<float>(k % 97) - 48.0f, k % 23 - 12));
  for (const btVector3& axis : axes) {
    bullet::WheelRecord::Pose::Turn turn;
    for (float a : angles) EXPECT_EQ(bits(turn.about(axis, a)), bits(btQuaternion(axis, a))) << a;
  }
}

// Between steps a wheel's pose is worked out once and kept; a teleport, a new centre of mass
// or new steering must still show at once.
TEST_F(BulletCar, WheelPosesFollowChangesMadeBetweenSteps) {
  settle();
  auto pose = [&](WheelId wheel) {
    std::pair<Vector3, Quaternion> p;
    EXPECT_TRUE(w().wheelWorldPose(wheel, p.first, p.second));
    return p;
  };
  const auto [front, frontTurn] = pose(car_.wheels[0]);
  const auto [rear, rearTurn] = pose(car_.wheels[2]);
  steer(30);
  EXPECT_GT(angle(pose(car_.wheels[0]).second, frontTurn), 29.0f) << "the steered wheel turns at once";
  EXPECT_LT(angle(pose(car_.wheels[2]).second, rearTurn), 0.01f) << "the rear wheel does not";
  w().setPosition(car_.body, w().position(car_.body) + Vector3{10, 0, 0});
  EXPECT_NEAR(distance(pose(car_.wheels[2]).first, rear + Vector3{10, 0, 0}), 0.0f, 1e-3f);
  w().setCenterOfMass(car_.body, {0, -0.3f, 0.5f});
  EXPECT_NEAR(distance(pose(car_.wheels[2]).first, rear + Vector3{10, 0, 0}), 0.0f, 1e-3f)
      << "a new centre of mass leaves the wheels where they are";
  EXPECT_NEAR(distance(pose(car_.wheels[0]).first, front + Vector3{10, 0, 0}), 0.0f, 1e-3f);
}

TEST_F(BulletCar, RespawnHoldsTheCarThenDropsIt) {
  settle();
  drive(1500);
  run(w(), kStepsPerSecond);
  // Back to a checkpoint: stopped, held in the air, then let go.
  w().setVelocity(car_.body, {});
  w().setAngularVelocity(car_.body, {});
  w().setKinematic(car_.body, true);
  w().setPosition(car_.body, {5, 3, 5});
  w().setRotation(car_.body, Quaternion::fromEuler(0, 90, 0));
  run(w(), 5);
  EXPECT_NEAR(distance(w().position(car_.body), {5, 3, 5}), 0.0f, 1e-5f);
  for (WheelId wheel : car_.wheels) EXPECT_FALSE(w().isGrounded(wheel));
  w().setKinematic(car_.body, false);
  drive(0);
  run(w(), 2 * kStepsPerSecond);
  EXPECT_LT(w().position(car_.body).y, 1.0f);
  for (WheelId wheel : car_.wheels) EXPECT_TRUE(w().isGrounded(wheel));
  EXPECT_NEAR(headingDegrees(w(), car_.body), 90.0f, 1.0f);
  EXPECT_LT(w().velocity(car_.body).magnitude(), 0.1f);
}

// --- Determinism ---------------------------------------------------------------------------

uint64_t mix(uint64_t h, float v) {
  h ^= std::bit_cast<uint32_t>(v);
  return h * 1099511628211ull;
}

// A small stunt scene: the car drives over a ramp into a stack of crates, steering as it goes.
uint64_t runStuntScene() {
  std::unique_ptr<PhysicsWorld> world = makeBulletPhysicsWorld();
  PhysicsWorld& w = *world;
  addGround(w);
  addBody(w, BodyDesc::Type::Static, {0, 0.5f, 15}, {box({3, 0.2f, 4}, {}, 3)}, 1, false,
          Quaternion::fromEuler(-12, 0, 0));
  std::vector<BodyId> bodies;
  for (int i = 0; i < 6; ++i) {
    bodies.push_back(addBody(w, BodyDesc::Type::Dynamic, {(i % 2) * 0.3f - 0.15f, 0.5f + i * 1.0f, 30},
                             {box({0.5f, 0.5f, 0.5f}, {}, 10u + i)}, 30.0f));
  }
  const Car car = addCar(w, {0, kCarSpawnHeight, 0});
  bodies.push_back(car.body);
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 500; ++i) {
    w.setMotorTorque(car.wheels[0], i < 300 ? 1500.0f : 0.0f);
    w.setMotorTorque(car.wheels[1], i < 300 ? 1500.0f : 0.0f);
    const float s = (i / 50) % 2 == 0 ? 4.0f : -4.0f;
    w.setSteerAngle(car.wheels[0], s);
    w.setSteerAngle(car.wheels[1], s);
    w.step(kDt);
    for (BodyId b : bodies) {
      const Vector3 p = w.position(b);
      const Quaternion q = w.rotation(b);
      for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h = mix(h, v);
    }
    for (const PhysicsEvent& e : w.events()) h = mix(h, static_cast<float>(e.self * 31 + e.other));
  }
  EXPECT_GT(w.position(car.body).z, 20.0f);  // the scene is alive: the car got to the crates
  return h;
}

TEST(BulletDeterminism, SameInputsGiveBitIdenticalRuns) {
  const uint64_t first = runStuntScene();
  const uint64_t second = runStuntScene();
  EXPECT_EQ(first, second);
}

// The recorded drive against the hash it gave when it was recorded, so that a compiler flag, a
// Bullet package or a change of ours that alters the simulation is noticed. Re-record it only on
// purpose, saying why here.
// Recorded when the wheels' rays moved to the exact box test. The desktop and the browser build
// both give it (the game computes its float functions itself, src/platform/libm); it did not move
// when those took the C library's place.
constexpr uint64_t kStuntSceneGoldenHash = 9101252023242501267ull;

TEST(BulletDeterminism, TheRecordedDriveGivesItsGoldenHash) { EXPECT_EQ(runStuntScene(), kStuntSceneGoldenHash); }

}  // namespace
}  // namespace sg
