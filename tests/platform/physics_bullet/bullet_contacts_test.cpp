// Contacts and triggers on the Bullet world, and two of the three things fast stunt cars break in
// naive physics: skipping checkpoint gates and falling through thin ground and walls.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics_bullet/bullet_world_test_support.h"

namespace sg {
namespace {

using namespace bullet_test;

// --- Contacts ------------------------------------------------------------------------------

TEST_F(BulletWorld, LandingReportsOneBeginFromEachSideThenEndWhenLifted) {
  const BodyId ground = addGround(w());
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {0, 2, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 7)}, 20.0f);
  EventLog log;
  run(w(), 2 * kStepsPerSecond, {}, &log);
  ASSERT_EQ(log.count(Kind::ContactBegin, 7, kGroundTag), 1);
  ASSERT_EQ(log.count(Kind::ContactBegin, kGroundTag, 7), 1);
  EXPECT_EQ(log.count(Kind::ContactEnd), 0);
  const PhysicsEvent& mine = *log.first(Kind::ContactBegin, 7, kGroundTag);
  const PhysicsEvent& theirs = *log.first(Kind::ContactBegin, kGroundTag, 7);
  EXPECT_EQ(mine.selfBody, crate);
  EXPECT_EQ(mine.otherBody, ground);
  EXPECT_EQ(theirs.selfBody, ground);
  ASSERT_FALSE(mine.points.empty());
  ASSERT_EQ(mine.points.size(), theirs.points.size());
  for (std::size_t i = 0; i < mine.points.size(); ++i) {
    EXPECT_NEAR(mine.points[i].normal.y, 1.0f, 1e-3f);  // from the ground toward the crate
    EXPECT_NEAR(theirs.points[i].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(mine.points[i].point.y, 0.0f, 0.05f);
    EXPECT_LE(std::fabs(mine.points[i].point.x), 0.55f);
  }

  log.all.clear();
  w().setPosition(crate, {0, 10, 0});
  run(w(), 2, {}, &log);
  EXPECT_EQ(log.count(Kind::ContactEnd, 7, kGroundTag), 1);
  EXPECT_EQ(log.count(Kind::ContactEnd, kGroundTag, 7), 1);
  EXPECT_EQ(log.count(Kind::ContactBegin), 0);
}

TEST_F(BulletWorld, DestroyingOrDisablingATouchingBodyEndsItsContacts) {
  addGround(w());
  const BodyId a = addBody(w(), BodyDesc::Type::Dynamic, {-3, 0.5f, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 7)}, 20.0f);
  const BodyId b = addBody(w(), BodyDesc::Type::Dynamic, {3, 0.5f, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 8)}, 20.0f);
  EventLog log;
  run(w(), 10, {}, &log);
  ASSERT_EQ(log.count(Kind::ContactBegin, kGroundTag, 7), 1);
  ASSERT_EQ(log.count(Kind::ContactBegin, kGroundTag, 8), 1);

  log.all.clear();
  w().destroyBody(a);
  w().setShapeEnabled(b, 0, false);
  EXPECT_FALSE(w().isShapeEnabled(b, 0));
  w().step(kDt);
  log.take(w());
  EXPECT_EQ(log.count(Kind::ContactEnd, kGroundTag, 7), 1);
  EXPECT_EQ(log.count(Kind::ContactEnd, 7, kGroundTag), 1);
  EXPECT_EQ(log.first(Kind::ContactEnd, kGroundTag, 7)->otherBody, a);  // the dead id, for the record
  EXPECT_EQ(log.count(Kind::ContactEnd, kGroundTag, 8), 1);
  run(w(), kStepsPerSecond, {}, &log);
  EXPECT_LT(w().position(b).y, -1.0f);  // no collider left: it fell through
  EXPECT_EQ(log.count(Kind::ContactBegin), 0);

  w().setShapeEnabled(b, 0, true);  // back on, above the ground again: it lands and reports
  w().setPosition(b, {3, 2, 0});
  run(w(), kStepsPerSecond, {}, &log);
  EXPECT_EQ(log.count(Kind::ContactBegin, kGroundTag, 8), 1);
  EXPECT_NEAR(w().position(b).y, 0.5f, 0.02f);
}

TEST_F(BulletWorld, ContactNamesTheShapeOfTheCompoundThatTouched) {
  addGround(w());
  // A long bar with a weight at each end; it lands on the heavy end first.
  const Quaternion tilt = Quaternion::fromEuler(0, 0, 30);
  addBody(w(), BodyDesc::Type::Dynamic, {0, 3, 0},
          {box({0.3f, 0.3f, 0.3f}, {-2, 0, 0}, 11), box({1.7f, 0.1f, 0.1f}, {}, 12),
           box({0.3f, 0.3f, 0.3f}, {2, 0, 0}, 13)},
          50.0f, false, tilt);
  EventLog log;
  std::vector<uint64_t> order;
  run(
      w(), 3 * kStepsPerSecond,
      [&](int) {
        for (const PhysicsEvent& e : w().events()) {
          if (e.kind == Kind::ContactBegin && e.other == kGroundTag) order.push_back(e.self);
        }
      },
      &log);
  // The low end lands and stays down (no flicker while it rocks on its edge), then the bar
  // tips onto the other end; the bar itself never reaches the ground.
  EXPECT_EQ(order, (std::vector<uint64_t>{11, 13}));
  EXPECT_EQ(log.count(Kind::ContactBegin, kGroundTag, 11), 1);
  EXPECT_EQ(log.count(Kind::ContactBegin, kGroundTag, 13), 1);
  EXPECT_EQ(log.count(Kind::ContactEnd), 0);
}

TEST_F(BulletWorld, EventsOfAStepComeInAFixedOrder) {
  addGround(w());
  addBody(w(), BodyDesc::Type::Static, {0, 0.5f, 0}, {box({3, 0.5f, 3}, {}, 50, true)});
  // Boxes on the ground from the start, two of them inside the trigger, and one dropping in.
  for (int i = 0; i < 4; ++i) {
    addBody(w(), BodyDesc::Type::Dynamic, {6.0f - 4.0f * i, 0.5f, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 20u + i)}, 20.0f);
  }
  addBody(w(), BodyDesc::Type::Dynamic, {0, 3, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 30)}, 20.0f);
  bool sawMixedStep = false;
  run(w(), kStepsPerSecond, [&](int) {
    const auto& ev = w().events();
    for (std::size_t i = 1; i < ev.size(); ++i) EXPECT_LE(ev[i - 1].kind, ev[i].kind);
    for (std::size_t i = 0; i + 1 < ev.size(); i += 2) {
      // Each pair from both sides, one right after the other.
      EXPECT_EQ(ev[i].self, ev[i + 1].other);
      EXPECT_EQ(ev[i].other, ev[i + 1].self);
      EXPECT_EQ(ev[i].kind, ev[i + 1].kind);
      // Pairs of a kind in body order.
      if (i >= 2 && ev[i - 2].kind == ev[i].kind) {
        EXPECT_LE(ev[i - 2].selfBody.index, ev[i].selfBody.index);
      }
    }
    bool begin = false, enter = false;
    for (const PhysicsEvent& e : ev) {
      begin = begin || e.kind == Kind::ContactBegin;
      enter = enter || e.kind == Kind::TriggerEnter;
    }
    sawMixedStep = sawMixedStep || (begin && enter);
  });
  EXPECT_TRUE(sawMixedStep);
}

// --- Triggers ------------------------------------------------------------------------------

TEST_F(BulletWorld, BallFallsThroughATriggerAndIsReportedInAndOut) {
  const BodyId zone = addBody(w(), BodyDesc::Type::Static, {0, 5, 0}, {box({2, 1, 2}, {}, 20, true)});
  const BodyId ball = addBody(w(), BodyDesc::Type::Dynamic, {0, 10, 0}, {sphere(0.3f, 21)});
  EventLog log;
  run(w(), 2 * kStepsPerSecond, {}, &log);
  EXPECT_EQ(log.count(Kind::TriggerEnter, 20, 21), 1);
  EXPECT_EQ(log.count(Kind::TriggerEnter, 21, 20), 1);
  EXPECT_EQ(log.count(Kind::TriggerExit, 20, 21), 1);
  EXPECT_EQ(log.count(Kind::TriggerExit, 21, 20), 1);
  EXPECT_EQ(log.count(Kind::ContactBegin), 0);
  EXPECT_EQ(log.first(Kind::TriggerEnter, 20, 21)->selfBody, zone);
  EXPECT_EQ(log.first(Kind::TriggerEnter, 20, 21)->otherBody, ball);
  EXPECT_NEAR(w().velocity(ball).y, -9.81f * 2, 0.05f);  // the trigger never slowed it
}

TEST_F(BulletWorld, SensorOnAMovingBodyFeelsStaticColliders) {
  w().setGravity({0, 0, 0});
  // A block ahead of the car-like body; its sensor sticks out 1 m in front.
  addBody(w(), BodyDesc::Type::Static, {0, 0, 10}, {box({2, 2, 0.5f}, {}, 32)});
  const BodyId runner =
      addBody(w(), BodyDesc::Type::Dynamic, {0, 0, 0},
              {box({0.5f, 0.5f, 1}, {}, 30), box({0.4f, 0.4f, 0.5f}, {0, 0, 1.5f}, 31, true)}, 100.0f);
  w().setVelocity(runner, {0, 0, 2});
  EventLog log;
  int enterStep = -1, contactStep = -1;
  run(
      w(), 5 * kStepsPerSecond,
      [&](int i) {
        for (const PhysicsEvent& e : w().events()) {
          if (e.kind == Kind::TriggerEnter && e.self == 31 && e.other == 32 && enterStep < 0) enterStep = i;
          if (e.kind == Kind::ContactBegin && e.self == 30 && e.other == 32 && contactStep < 0) contactStep = i;
        }
      },
      &log);
  EXPECT_EQ(log.count(Kind::TriggerEnter, 31, 32), 1);
  EXPECT_EQ(log.count(Kind::TriggerEnter, 32, 31), 1);
  ASSERT_GE(enterStep, 0);
  ASSERT_GE(contactStep, 0);
  EXPECT_LT(enterStep, contactStep);  // the sensor felt the block before the body hit it
  // The sensor's front, 2 m ahead of the body's origin, reaches the block's face at z = 9.5
  // after 3.75 s at 2 m/s.
  EXPECT_NEAR((enterStep + 1) * kDt, 3.75f, 0.021f);
}

TEST_F(BulletWorld, DisabledTriggerStopsReportingUntilEnabledAgain) {
  addGround(w());
  const BodyId zone = addBody(w(), BodyDesc::Type::Static, {0, 1, 0}, {box({3, 1, 3}, {}, 20, true)});
  addBody(w(), BodyDesc::Type::Dynamic, {0, 0.5f, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 21)}, 10.0f);
  EventLog log;
  run(w(), 10, {}, &log);
  ASSERT_EQ(log.count(Kind::TriggerEnter, 20, 21), 1);
  log.all.clear();
  w().setShapeEnabled(zone, 0, false);
  run(w(), 20, {}, &log);
  EXPECT_EQ(log.count(Kind::TriggerExit, 20, 21), 1);
  EXPECT_EQ(log.count(Kind::TriggerEnter), 0);
  EXPECT_FALSE(w().raycast({0, 5, 0}, Vector3::down(), 10, {}, true)->userData == 20u);
  log.all.clear();
  w().setShapeEnabled(zone, 0, true);
  run(w(), 5, {}, &log);
  EXPECT_EQ(log.count(Kind::TriggerEnter, 20, 21), 1);
  EXPECT_EQ(log.count(Kind::TriggerExit), 0);
}

struct GateCase {
  const char* name;
  bool carSized;
  float speed;   // m/s along +Z
  float startZ;  // where the body's centre starts; sets where in a step the gate falls
};

class BulletGates : public BulletWorld, public ::testing::WithParamInterface<GateCase> {};

// A 0.2 m checkpoint gate at z = 50 is entered exactly once, however fast the body and wherever
// the gate falls between two steps.
TEST_P(BulletGates, ThinGateCountsExactlyOnce) {
  const GateCase& c = GetParam();
  constexpr float kGateZ = 50.0f, kGateHalf = 0.1f;
  w().setGravity({0, 0, 0});
  addBody(w(), BodyDesc::Type::Static, {0, 0, kGateZ}, {box({5, 5, kGateHalf}, {}, 60, true)});
  const float halfLength = c.carSized ? kChassisHalf.z : 0.2f;
  const BodyId body =
      c.carSized ? addBody(w(), BodyDesc::Type::Dynamic, {0, 0, c.startZ}, {box(kChassisHalf, {}, 61)}, kCarMass, true)
                 : addBody(w(), BodyDesc::Type::Dynamic, {0, 0, c.startZ}, {sphere(halfLength, 61)}, 5.0f, true);
  w().setVelocity(body, {0, 0, c.speed});
  EventLog log;
  bool endedInside = false;
  const int steps = static_cast<int>((kGateZ + 10 - c.startZ) / (c.speed * kDt)) + 2;
  run(
      w(), steps,
      [&](int) {
        const float z = w().position(body).z;
        endedInside = endedInside || std::fabs(z - kGateZ) < halfLength + kGateHalf;
      },
      &log);
  ASSERT_GT(w().position(body).z, kGateZ + 5);  // it went all the way through
  EXPECT_EQ(log.count(Kind::TriggerEnter, 60, 61), 1);
  EXPECT_EQ(log.count(Kind::TriggerEnter, 61, 60), 1);
  EXPECT_EQ(log.count(Kind::TriggerExit, 60, 61), 1);
  if (!c.carSized && c.speed >= 50) {
    // The ball was never inside the gate after any step: only the swept path saw it.
    EXPECT_FALSE(endedInside);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, BulletGates,
                         ::testing::Values(GateCase{"BallTopSpeed", false, 100, 1.0f},
                                           GateCase{"BallTopSpeedOtherPhase", false, 100, 1.3f},
                                           GateCase{"BallCruising", false, 20, 0.0f},
                                           GateCase{"CarTopSpeed", true, 100, 0.0f},
                                           GateCase{"CarTopSpeedOtherPhase", true, 100, 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sensor sticking out of a fast body sweeps past a thin still plate between two steps: it is
// reported in and out once, though it never ends a step touching the plate.
TEST_F(BulletWorld, FastSensorCrossingAThinPlateCountsOnce) {
  w().setGravity({0, 0, 0});
  addBody(w(), BodyDesc::Type::Static, {3, 0, 50}, {box({0.5f, 0.5f, 0.05f}, {}, 72)});
  const BodyId runner = addBody(w(), BodyDesc::Type::Dynamic, {0, 0, 1.3f},
                                {box({0.5f, 0.5f, 1}, {}, 70), box({0.3f, 0.3f, 0.1f}, {3, 0, 0}, 71, true)}, 100.0f);
  w().setVelocity(runner, {0, 0, 100});
  EventLog log;
  bool endedTouching = false;
  run(
      w(), 40, [&](int) { endedTouching = endedTouching || std::fabs(w().position(runner).z - 50) < 0.15f; }, &log);
  ASSERT_GT(w().position(runner).z, 55.0f);  // nothing stopped it
  EXPECT_FALSE(endedTouching);
  EXPECT_EQ(log.count(Kind::TriggerEnter, 71, 72), 1);
  EXPECT_EQ(log.count(Kind::TriggerExit, 71, 72), 1);
  EXPECT_EQ(log.count(Kind::ContactBegin), 0);
}

struct RestCase {
  const char* name;
  bool sensorOnBody;  // else the box rests inside a still trigger zone
  int farTriggers;    // more gates elsewhere in the level
};

class BulletResting : public BulletWorld, public ::testing::WithParamInterface<RestCase> {};

// A body that settles in a trigger, or whose sensor settles on the ground, is in once and stays
// in, step after step, however many other gates the level holds.
TEST_P(BulletResting, StaysInWithoutExit) {
  const RestCase& c = GetParam();
  addGround(w());
  for (int i = 0; i < c.farTriggers; ++i)
    addBody(w(), BodyDesc::Type::Static, {40.0f + 10 * i, 1, 40}, {box({1, 1, 1}, {}, 90, true)});
  uint64_t trigger = 20, other = 21;
  if (c.sensorOnBody) {
    addBody(w(), BodyDesc::Type::Dynamic, {0, 0.6f, 0},
            {box({0.5f, 0.5f, 0.5f}, {}, 21), box({0.4f, 0.2f, 0.4f}, {0, -0.5f, 0}, 22, true)}, 10.0f);
    trigger = 22;
    other = kGroundTag;
  } else {
    addBody(w(), BodyDesc::Type::Static, {0, 1, 0}, {box({3, 1, 3}, {}, 20, true)});
    addBody(w(), BodyDesc::Type::Dynamic, {0, 0.6f, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 21)}, 10.0f);
  }
  EventLog log;
  run(w(), 5 * kStepsPerSecond, {}, &log);
  EXPECT_EQ(log.count(Kind::TriggerEnter, trigger, other), 1);
  EXPECT_EQ(log.count(Kind::TriggerExit, trigger, other), 0);
  EXPECT_EQ(log.count(Kind::TriggerExit), 0);
}

INSTANTIATE_TEST_SUITE_P(Triggers, BulletResting,
                         ::testing::Values(RestCase{"InAZone", false, 0},
                                           RestCase{"InAZoneOfAManyGateLevel", false, 30},
                                           RestCase{"SensorOnTheGround", true, 0},
                                           RestCase{"SensorOnTheGroundOfAManyGateLevel", true, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Tunnelling ----------------------------------------------------------------------------

struct TunnelCase {
  const char* name;
  enum { CarBox, WheeledCar, SmallBall } body;
  bool continuous;
  Vector3 start;
  Vector3 velocity;
  enum { ThinGround, Wall } obstacle;
  bool expectThrough;  // only the control row: the scene is hard enough to need the sweep
};

class BulletTunnelling : public BulletWorld, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(BulletTunnelling, FastBodiesStopAtThinColliders) {
  const TunnelCase& c = GetParam();
  // Thin ground: 0.1 m thick, top at y = 0. Wall: 0.5 m thick, near face at z = 30, on the ground.
  constexpr float kWallNear = 30.0f, kWallFar = 30.5f;
  if (c.obstacle == TunnelCase::ThinGround) {
    addGround(w(), 0.05f);
  } else {
    addGround(w());
    addBody(w(), BodyDesc::Type::Static, {0, 5, (kWallNear + kWallFar) / 2}, {box({20, 5, 0.25f}, {}, 9)});
  }
  BodyId body;
  switch (c.body) {
    case TunnelCase::CarBox:
      body = addBody(w(), BodyDesc::Type::Dynamic, c.start, {box(kChassisHalf)}, kCarMass, c.continuous);
      break;
    case TunnelCase::WheeledCar:
      body = addCar(w(), c.start, {}, c.continuous).body;
      break;
    case TunnelCase::SmallBall:
      body = addBody(w(), BodyDesc::Type::Dynamic, c.start, {sphere(0.1f)}, 1.0f, c.continuous);
      break;
  }
  w().setVelocity(body, c.velocity);
  bool through = false;
  run(w(), 4 * kStepsPerSecond, [&](int) {
    const Vector3 p = w().position(body);
    through = through || (c.obstacle == TunnelCase::ThinGround ? p.y < -0.1f : p.z > kWallFar);
  });
  EXPECT_EQ(through, c.expectThrough);
  if (!c.expectThrough) {
    const Vector3 p = w().position(body);
    if (c.obstacle == TunnelCase::ThinGround)
      EXPECT_GT(p.y, 0.0f);
    else
      EXPECT_LT(p.z, kWallNear);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BulletTunnelling,
    ::testing::Values(
        // Dropped from 40 m it lands at 28 m/s, 0.56 m per step, on 0.1 m of ground.
        TunnelCase{"CarBoxDropped", TunnelCase::CarBox, true, {0, 40, 0}, {}, TunnelCase::ThinGround, false},
        TunnelCase{"WheeledCarDropped", TunnelCase::WheeledCar, true, {0, 40, 0}, {}, TunnelCase::ThinGround, false},
        // Dropped from 40 m and thrown down at 80 m/s on top: 2 m per step.
        TunnelCase{
            "CarBoxThrownDown", TunnelCase::CarBox, true, {0, 40, 0}, {0, -80, 0}, TunnelCase::ThinGround, false},
        // Driven into the ground at 80 m/s on a dive.
        TunnelCase{
            "CarBoxDiving", TunnelCase::CarBox, true, {0, 10, 0}, {0, -40, 69.3f}, TunnelCase::ThinGround, false},
        // 80 m/s straight into a 0.5 m wall: 1.6 m per step.
        TunnelCase{"CarBoxIntoWall", TunnelCase::CarBox, true, {0, 1.5f, 0}, {0, 0, 80}, TunnelCase::Wall, false},
        TunnelCase{"WheeledCarIntoWall",
                   TunnelCase::WheeledCar,
                   true,
                   {0, kCarSpawnHeight, 0},
                   {0, 0, 80},
                   TunnelCase::Wall,
                   false},
        TunnelCase{"SmallBallIntoWall", TunnelCase::SmallBall, true, {0, 1, 0}, {0, 0, 80}, TunnelCase::Wall, false},
        // Control: without the sweep the small ball does pass through.
        TunnelCase{
            "SmallBallIntoWallDiscrete", TunnelCase::SmallBall, false, {0, 1, 0}, {0, 0, 80}, TunnelCase::Wall, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sg
