// The Bullet physics world as the game relies on it: ids, bodies, contacts, triggers, ray casts,
// the raycast car, and the three things fast stunt cars break in naive physics: falling
// through the ground, skipping checkpoint gates, and jittering at rest. Every case steps the
// fixed 0.02 s the frame loop uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/math_util.h"
#include "platform/physics/physics_test_support.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"

namespace sg {
namespace {

constexpr float kDt = 0.02f;
constexpr int kStepsPerSecond = 50;
constexpr uint64_t kGroundTag = 1;
constexpr uint64_t kChassisTag = 100;

using Kind = PhysicsEvent::Kind;

using test::box;

using test::sphere;

BodyId addBody(PhysicsWorld& w, BodyDesc::Type type, Vector3 at, std::vector<ShapeDesc> shapes, float mass = 1.0f,
               bool continuous = false, Quaternion rotation = {}) {
  BodyDesc d;
  d.type = type;
  d.position = at;
  d.rotation = rotation;
  d.mass = mass;
  d.continuous = continuous;
  d.shapes = std::move(shapes);
  return w.createBody(d);
}

// Flat ground whose top is at y = 0.
BodyId addGround(PhysicsWorld& w, float halfThickness = 0.5f, uint64_t user = kGroundTag) {
  return addBody(w, BodyDesc::Type::Static, {0, -halfThickness, 0}, {box({500, halfThickness, 500}, {}, user)});
}

// A 1200 kg car, 1.8 × 0.7 × 4.2 m, on four raycast wheels: 0 front left, 1 front right,
// 2 rear left, 3 rear right.
struct Car {
  BodyId body;
  std::array<WheelId, 4> wheels;
};
constexpr float kCarMass = 1200.0f;
constexpr float kWheelRadius = 0.35f;
constexpr Vector3 kChassisHalf{0.9f, 0.35f, 2.1f};

Car addCar(PhysicsWorld& w, Vector3 at, std::vector<ShapeDesc> extraShapes = {}, bool continuous = true) {
  std::vector<ShapeDesc> shapes{box(kChassisHalf, {}, kChassisTag)};
  for (ShapeDesc& s : extraShapes) shapes.push_back(std::move(s));
  Car car;
  car.body = addBody(w, BodyDesc::Type::Dynamic, at, std::move(shapes), kCarMass, continuous);
  w.setCenterOfMass(car.body, {0, -0.2f, 0});
  const std::array<Vector3, 4> mounts{Vector3{-0.8f, -0.15f, 1.4f}, Vector3{0.8f, -0.15f, 1.4f},
                                      Vector3{-0.8f, -0.15f, -1.4f}, Vector3{0.8f, -0.15f, -1.4f}};
  for (int i = 0; i < 4; ++i) {
    WheelDesc wd;
    wd.localPosition = mounts[i];
    wd.radius = kWheelRadius;
    wd.userData = 200 + i;
    car.wheels[i] = w.addWheel(car.body, wd);
  }
  return car;
}

// The car comes to rest from a short drop.
constexpr float kCarSpawnHeight = 0.9f;

// Everything the steps produced, queried by kind and sides.
struct EventLog {
  std::vector<PhysicsEvent> all;
  void take(const PhysicsWorld& w) { all.insert(all.end(), w.events().begin(), w.events().end()); }
  int count(Kind kind, uint64_t self, uint64_t other) const {
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const PhysicsEvent& e) {
      return e.kind == kind && e.self == self && e.other == other;
    }));
  }
  int count(Kind kind) const {
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const PhysicsEvent& e) { return e.kind == kind; }));
  }
  const PhysicsEvent* first(Kind kind, uint64_t self, uint64_t other) const {
    for (const PhysicsEvent& e : all) {
      if (e.kind == kind && e.self == self && e.other == other) return &e;
    }
    return nullptr;
  }
};

void run(PhysicsWorld& w, int steps, const std::function<void(int)>& each = {}, EventLog* log = nullptr) {
  for (int i = 0; i < steps; ++i) {
    w.step(kDt);
    if (log) log->take(w);
    if (each) each(i);
  }
}

Vector3 forwardOf(const PhysicsWorld& w, BodyId b) { return w.rotation(b) * Vector3::forward(); }
float headingDegrees(const PhysicsWorld& w, BodyId b) {
  const Vector3 f = forwardOf(w, b);
  return std::atan2(f.x, f.z) * kRad2Deg;
}

class BulletWorld : public ::testing::Test {
 protected:
  std::unique_ptr<PhysicsWorld> world_ = makeBulletPhysicsWorld();
  PhysicsWorld& w() { return *world_; }
};

// --- Ids -----------------------------------------------------------------------------------

TEST_F(BulletWorld, DeadAndNullIdsResolveToNothing) {
  const Car car = addCar(w(), {0, 5, 0});
  w().setVelocity(car.body, {1, 2, 3});
  w().destroyBody(car.body);
  // The slot is reused by a new body: the old id must not reach it.
  const BodyId fresh = addBody(w(), BodyDesc::Type::Dynamic, {7, 7, 7}, {box({1, 1, 1})}, 5.0f);
  ASSERT_EQ(fresh.index, car.body.index);
  ASSERT_NE(fresh.generation, car.body.generation);

  for (BodyId dead : {car.body, BodyId{}}) {
    SCOPED_TRACE(dead.generation);
    EXPECT_FALSE(w().isAlive(dead));
    w().setPosition(dead, {1, 1, 1});
    w().setRotation(dead, Quaternion::fromEuler(0, 90, 0));
    w().setVelocity(dead, {9, 9, 9});
    w().setAngularVelocity(dead, {9, 9, 9});
    w().setCenterOfMass(dead, {1, 1, 1});
    w().setKinematic(dead, true);
    w().addForce(dead, {1e6f, 0, 0});
    w().addForceAtPosition(dead, {1e6f, 0, 0}, {0, 1, 0});
    w().addVelocityChange(dead, {5, 5, 5});
    w().setShapeEnabled(dead, 0, false);
    w().destroyBody(dead);
    EXPECT_EQ(w().position(dead), Vector3{});
    EXPECT_EQ(w().rotation(dead), Quaternion{});
    EXPECT_EQ(w().velocity(dead), Vector3{});
    EXPECT_EQ(w().angularVelocity(dead), Vector3{});
    EXPECT_EQ(w().centerOfMass(dead), Vector3{});
    EXPECT_FALSE(w().isKinematic(dead));
    EXPECT_EQ(w().mass(dead), 0.0f);
    EXPECT_FALSE(w().isShapeEnabled(dead, 0));
    EXPECT_TRUE(w().addWheel(dead, WheelDesc{}).isNull());
  }
  EXPECT_TRUE(w().isAlive(fresh));
  EXPECT_EQ(w().position(fresh), (Vector3{7, 7, 7}));
  EXPECT_EQ(w().velocity(fresh), Vector3{});
  EXPECT_EQ(w().mass(fresh), 5.0f);
  EXPECT_FALSE(w().isKinematic(fresh));
  EXPECT_TRUE(w().isShapeEnabled(fresh, 0));

  for (WheelId dead : {car.wheels[0], WheelId{}}) {
    EXPECT_FALSE(w().isAlive(dead));
    w().setMotorTorque(dead, 100);
    w().setBrakeTorque(dead, 100);
    w().setSteerAngle(dead, 10);
    EXPECT_EQ(w().motorTorque(dead), 0.0f);
    EXPECT_EQ(w().brakeTorque(dead), 0.0f);
    EXPECT_EQ(w().steerAngle(dead), 0.0f);
    EXPECT_FALSE(w().isGrounded(dead));
    EXPECT_FALSE(w().groundHit(dead).has_value());
    EXPECT_EQ(w().radius(dead), 0.0f);
    EXPECT_EQ(w().suspensionDistance(dead), 0.0f);
    Vector3 p{5, 5, 5};
    Quaternion q = Quaternion::fromEuler(10, 20, 30);
    w().wheelWorldPose(dead, p, q);
    EXPECT_EQ(p, Vector3{});
    EXPECT_EQ(q, Quaternion{});
  }
  run(w(), 5);  // stepping after all that stays sane
  EXPECT_TRUE(std::isfinite(w().position(fresh).y));
}

TEST_F(BulletWorld, WheelsBelongOnDynamicBodiesOnly) {
  const BodyId ground = addGround(w());
  const BodyId kinematic = addBody(w(), BodyDesc::Type::Kinematic, {0, 3, 0}, {box({1, 1, 1})});
  EXPECT_TRUE(w().addWheel(ground, WheelDesc{}).isNull());
  EXPECT_TRUE(w().addWheel(kinematic, WheelDesc{}).isNull());
  EXPECT_EQ(w().mass(ground), 0.0f);
}

// --- Bodies --------------------------------------------------------------------------------

TEST_F(BulletWorld, DroppedBoxComesToRestOnTheGround) {
  addGround(w());
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {0, 3, 0}, {box({0.5f, 0.5f, 0.5f})}, 20.0f);
  EXPECT_EQ(w().gravity(), (Vector3{0, -9.81f, 0}));
  run(w(), 3 * kStepsPerSecond);
  EXPECT_NEAR(w().position(crate).y, 0.5f, 0.02f);
  EXPECT_LT(w().velocity(crate).magnitude(), 0.01f);
}

TEST_F(BulletWorld, GravityIsTheWorldsToChange) {
  const BodyId ball = addBody(w(), BodyDesc::Type::Dynamic, {0, 10, 0}, {sphere(0.5f)});
  w().setGravity({4, 0, 0});
  run(w(), kStepsPerSecond);
  EXPECT_NEAR(w().velocity(ball).x, 4.0f, 0.01f);
  EXPECT_NEAR(w().velocity(ball).y, 0.0f, 1e-6f);
  EXPECT_EQ(w().gravity(), (Vector3{4, 0, 0}));
}

TEST_F(BulletWorld, TeleportKeepsVelocity) {
  w().setGravity({0, 0, 0});
  const BodyId ball = addBody(w(), BodyDesc::Type::Dynamic, {0, 0, 0}, {sphere(0.5f)});
  w().setVelocity(ball, {0, 0, 5});
  w().setPosition(ball, {10, 20, 30});
  w().setRotation(ball, Quaternion::fromEuler(0, 90, 0));
  EXPECT_EQ(w().velocity(ball), (Vector3{0, 0, 5}));
  w().step(kDt);
  EXPECT_NEAR(w().position(ball).x, 10.0f, 1e-4f);
  EXPECT_NEAR(w().position(ball).z, 30.1f, 1e-4f);
  EXPECT_LT(angle(w().rotation(ball), Quaternion::fromEuler(0, 90, 0)), 0.01f);
}

struct PushCase {
  const char* name;
  float mass;
  enum { Force, ForceAtPosition, VelocityChange } how;
  Vector3 amount;
  Vector3 expectedDeltaV;  // after one step, gravity off
  bool expectSpin;
};

class BulletPushes : public BulletWorld, public ::testing::WithParamInterface<PushCase> {};

TEST_P(BulletPushes, ChangeVelocityAsTheirModeSays) {
  const PushCase& c = GetParam();
  w().setGravity({0, 0, 0});
  const BodyId body = addBody(w(), BodyDesc::Type::Dynamic, {0, 0, 0}, {box({0.5f, 0.5f, 0.5f})}, c.mass);
  switch (c.how) {
    case PushCase::Force:
      w().addForce(body, c.amount);
      EXPECT_EQ(w().velocity(body), Vector3{});  // acts during the step, not before
      break;
    case PushCase::ForceAtPosition:
      w().addForceAtPosition(body, c.amount, {0, 0.5f, 0});
      break;
    case PushCase::VelocityChange:
      w().addVelocityChange(body, c.amount);
      EXPECT_EQ(w().velocity(body), c.expectedDeltaV);  // at once
      break;
  }
  w().step(kDt);
  const Vector3 v = w().velocity(body);
  EXPECT_NEAR(v.x, c.expectedDeltaV.x, 1e-4f);
  EXPECT_NEAR(v.y, c.expectedDeltaV.y, 1e-4f);
  EXPECT_NEAR(v.z, c.expectedDeltaV.z, 1e-4f);
  EXPECT_EQ(w().angularVelocity(body).magnitude() > 1e-3f, c.expectSpin);
  w().step(kDt);  // a force lasts one step
  EXPECT_NEAR(w().velocity(body).x, c.expectedDeltaV.x, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BulletPushes,
    ::testing::Values(
        // 1200 N on 1200 kg for 0.02 s: +0.02 m/s.
        PushCase{"Force", 1200, PushCase::Force, {1200, 0, 0}, {0.02f, 0, 0}, false},
        // The same force above the centre also spins the body.
        PushCase{"ForceAtPosition", 1200, PushCase::ForceAtPosition, {1200, 0, 0}, {0.02f, 0, 0}, true},
        // A velocity change ignores the mass, light or heavy.
        PushCase{"VelocityChangeLight", 1, PushCase::VelocityChange, {0, 0, 3}, {0, 0, 3}, false},
        PushCase{"VelocityChangeHeavy", 5000, PushCase::VelocityChange, {0, 0, 3}, {0, 0, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletWorld, CentreOfMassMovesThePivotNotTheBody) {
  w().setGravity({0, 0, 0});
  const Quaternion tilt = Quaternion::fromEuler(0, 30, 0);
  const BodyId body = addBody(w(), BodyDesc::Type::Dynamic, {1, 2, 3}, {box({0.5f, 0.5f, 2})}, 10.0f, false, tilt);
  const Vector3 com{0, 0, 1.5f};
  w().setCenterOfMass(body, com);
  EXPECT_EQ(w().centerOfMass(body), com);
  EXPECT_NEAR(distance(w().position(body), {1, 2, 3}), 0.0f, 1e-5f);
  const Vector3 pivot = w().position(body) + w().rotation(body) * com;
  w().setAngularVelocity(body, {0, 2, 0});
  run(w(), 20);
  // It turned about the centre of mass: that point stayed, the body's origin swung round it.
  EXPECT_NEAR(distance(w().position(body) + w().rotation(body) * com, pivot), 0.0f, 1e-3f);
  EXPECT_GT(distance(w().position(body), {1, 2, 3}), 1.0f);
  EXPECT_NEAR(distance(w().position(body), pivot), 1.5f, 1e-3f);
}

TEST_F(BulletWorld, KinematicBodyStaysWherePutAndCarriesOthers) {
  const BodyId platform = addBody(w(), BodyDesc::Type::Dynamic, {0, 2, 0}, {box({2, 0.25f, 2})}, 100.0f);
  w().setVelocity(platform, {3, 0, 0});
  w().setKinematic(platform, true);
  EXPECT_TRUE(w().isKinematic(platform));
  EXPECT_EQ(w().velocity(platform), Vector3{});
  w().addVelocityChange(platform, {0, 5, 0});  // physics does not move it, nor do pushes
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {0, 3, 0}, {box({0.5f, 0.5f, 0.5f})}, 500.0f);
  run(w(), 2 * kStepsPerSecond);
  EXPECT_NEAR(distance(w().position(platform), {0, 2, 0}), 0.0f, 1e-6f);
  EXPECT_NEAR(w().position(crate).y, 2.75f, 0.02f);  // a heavy crate rests on it
  w().setPosition(platform, {0, 4, 0});              // teleported, it does not fling the crate
  run(w(), 5);
  EXPECT_LT(w().velocity(crate).y, 0.1f);
  w().setKinematic(platform, false);
  EXPECT_FALSE(w().isKinematic(platform));
  run(w(), 10);
  EXPECT_LT(w().position(platform).y, 3.9f);  // dynamic again: it falls
}

TEST_F(BulletWorld, StaticBodyCanNotBecomeKinematic) {
  const BodyId ground = addGround(w());
  w().setKinematic(ground, true);
  EXPECT_FALSE(w().isKinematic(ground));
}

// A unit cube's corners and the 12 triangles of its faces.
ShapeDesc cubeMesh(float half, uint64_t user) {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Mesh;
  s.userData = user;
  for (int i = 0; i < 8; ++i) {
    s.vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
  }
  s.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
               2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  return s;
}

struct RestCase {
  const char* name;
  ShapeDesc shape;
  Quaternion rotation;
  float restHeight;  // of the body's origin on flat ground
};

class BulletShapes : public BulletWorld, public ::testing::WithParamInterface<RestCase> {};

TEST_P(BulletShapes, RestWhereTheirSizeSays) {
  const RestCase& c = GetParam();
  addGround(w());
  const BodyId body = addBody(w(), BodyDesc::Type::Dynamic, {0, 2, 0}, {c.shape}, 10.0f, false, c.rotation);
  run(w(), 3 * kStepsPerSecond);
  EXPECT_NEAR(w().position(body).y, c.restHeight, 0.02f);
  const std::optional<RayHit> hit = w().raycast({0, 5, 0}, Vector3::down(), 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, body);
  EXPECT_EQ(hit->userData, c.shape.userData);
}

ShapeDesc capsule(float radius, float height, uint64_t user) {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Capsule;
  s.radius = radius;
  s.height = height;
  s.userData = user;
  return s;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BulletShapes,
                         ::testing::Values(RestCase{"Box", box({0.5f, 0.25f, 1}, {}, 5), {}, 0.25f},
                                           RestCase{"Sphere", sphere(0.3f, 5), {}, 0.3f},
                                           // A 2 m capsule lying on its side rests on its radius.
                                           RestCase{"CapsuleLying", capsule(0.4f, 2, 5),
                                                    Quaternion::fromEuler(0, 0, 90), 0.4f},
                                           // A mesh on a moving body collides as the hull of its vertices.
                                           RestCase{"MeshHull", cubeMesh(0.5f, 5), {}, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletWorld, StaticMeshIsSolidGroundForBodiesRaysAndWheels) {
  // A 40 m square of two triangles, 1 m up, as a level's road piece.
  ShapeDesc road;
  road.kind = ShapeDesc::Kind::Mesh;
  road.userData = 4;
  road.vertices = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
  road.indices = {0, 2, 1, 0, 3, 2};
  const BodyId piece = addBody(w(), BodyDesc::Type::Static, {0, 1, 0}, {road});
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {5, 3, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 7)}, 20.0f);
  const Car car = addCar(w(), {-5, 1 + kCarSpawnHeight, 0});
  EventLog log;
  run(w(), 2 * kStepsPerSecond, {}, &log);
  EXPECT_NEAR(w().position(crate).y, 1.5f, 0.02f);
  EXPECT_EQ(log.count(Kind::ContactBegin, 7, 4), 1);
  EXPECT_EQ(log.first(Kind::ContactBegin, 7, 4)->otherBody, piece);
  for (WheelId wheel : car.wheels) {
    ASSERT_TRUE(w().groundHit(wheel).has_value());
    EXPECT_EQ(w().groundHit(wheel)->userData, 4u);
    EXPECT_NEAR(w().groundHit(wheel)->point.y, 1.0f, 1e-3f);
  }
  const std::optional<RayHit> hit = w().raycast({0, 5, 0}, Vector3::down(), 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->userData, 4u);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
}

TEST_F(BulletWorld, NonsenseInputIsIgnoredNotSimulated) {
  addGround(w());
  ShapeDesc broken;
  broken.kind = ShapeDesc::Kind::Mesh;
  broken.vertices = {{0, 0, 0}, {1, 0, 0}};
  broken.indices = {0, 1, 7};  // no such vertex: nothing to collide with
  const BodyId odd = addBody(w(), BodyDesc::Type::Static, {0, 3, 0}, {broken});
  EXPECT_TRUE(w().isAlive(odd));
  // No mass, a flat box: the body still gets a small positive mass and size.
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {0, 1, 0}, {box({0.5f, 0, 0.5f})}, 0.0f);
  EXPECT_GT(w().mass(crate), 0.0f);
  const float nan = std::nanf("");
  w().setPosition(crate, {nan, 0, 0});
  w().setVelocity(crate, {0, nan, 0});
  w().addForce(crate, {nan, nan, nan});
  w().setRotation(crate, {nan, 0, 0, 1});
  run(w(), kStepsPerSecond);
  const Vector3 p = w().position(crate);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 0.01f);
  w().step(0);  // no time, no step
  w().step(nan);
  EXPECT_TRUE(w().events().empty());
}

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

// --- Ray casts -----------------------------------------------------------------------------

struct RayCase {
  const char* name;
  Vector3 origin;
  Vector3 direction;
  float maxDistance;
  bool ignoreCrate;
  bool hitTriggers;
  bool expectHit;
  uint64_t expectUser;
  float expectDistance;
};

class BulletRays : public BulletWorld, public ::testing::WithParamInterface<RayCase> {};

TEST_P(BulletRays, FindTheNearestShape) {
  const RayCase& c = GetParam();
  const BodyId ground = addGround(w());
  const BodyId crate = addBody(w(), BodyDesc::Type::Static, {0, 2, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 2)});
  const BodyId zone = addBody(w(), BodyDesc::Type::Static, {0, 5, 0}, {box({1, 0.5f, 1}, {}, 3, true)});
  const std::optional<RayHit> hit =
      w().raycast(c.origin, c.direction, c.maxDistance, c.ignoreCrate ? crate : BodyId{}, c.hitTriggers);
  ASSERT_EQ(hit.has_value(), c.expectHit);
  if (!hit) return;
  EXPECT_EQ(hit->userData, c.expectUser);
  EXPECT_NEAR(hit->distance, c.expectDistance, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit->point.y, c.origin.y - c.expectDistance, 1e-3f);
  EXPECT_EQ(hit->body, c.expectUser == 1 ? ground : c.expectUser == 2 ? crate : zone);
}

INSTANTIATE_TEST_SUITE_P(Cases, BulletRays,
                         ::testing::Values(
                             // Straight down onto the crate's top at y = 2.5.
                             RayCase{"Crate", {0, 10, 0}, {0, -1, 0}, 20, false, false, true, 2, 7.5f},
                             // Asked for, the trigger above it (top at 5.5) is nearer.
                             RayCase{"Trigger", {0, 10, 0}, {0, -1, 0}, 20, false, true, true, 3, 4.5f},
                             // Ignoring the crate's body the ray reaches the ground.
                             RayCase{"IgnoreBody", {0, 10, 0}, {0, -1, 0}, 20, true, false, true, 1, 10.0f},
                             // The direction need not be unit length.
                             RayCase{"LongDirection", {0, 10, 0}, {0, -5, 0}, 20, false, false, true, 2, 7.5f},
                             // Too short to reach anything.
                             RayCase{"TooShort", {0, 10, 0}, {0, -1, 0}, 7, false, false, false, 0, 0},
                             // No direction, no hit.
                             RayCase{"NoDirection", {0, 10, 0}, {0, 0, 0}, 20, false, false, false, 0, 0}),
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

// Between steps a wheel's pose is worked out once and kept; a teleport, a new centre of mass
// or new steering must still show at once.
TEST_F(BulletCar, WheelPosesFollowChangesMadeBetweenSteps) {
  settle();
  auto pose = [&](WheelId wheel) {
    std::pair<Vector3, Quaternion> p;
    w().wheelWorldPose(wheel, p.first, p.second);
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
// Recorded when the wheels' rays moved to the exact box test.
constexpr uint64_t kStuntSceneGoldenHash = 9101252023242501267ull;

TEST(BulletDeterminism, TheRecordedDriveGivesItsGoldenHash) { EXPECT_EQ(runStuntScene(), kStuntSceneGoldenHash); }

}  // namespace
}  // namespace sg
