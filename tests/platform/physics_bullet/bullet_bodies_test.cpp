// The Bullet world's bodies as the game relies on them: ids, motion, pushes, the centre of mass,
// kinematic and static bodies, shapes, nonsense input, and ray casts. Every case steps the fixed
// 0.02 s the frame loop uses.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics_bullet/bullet_world_test_support.h"

namespace sg {
namespace {

using namespace bullet_test;

// --- Ids -----------------------------------------------------------------------------------

TEST_F(BulletWorld, DeadAndNullIdsResolveToNothing) {
  // The car has wheels, so destroying its body leaves both a stale body id and stale wheel ids to
  // try. The velocity set before that would show up in the next body if the slot kept any old
  // state.
  const Car car = addCar(w(), {0, 5, 0});
  w().setVelocity(car.body, {1, 2, 3});
  w().destroyBody(car.body);
  // The slot is reused by a new body: the old id must not reach it.
  const BodyId fresh = addBody(w(), BodyDesc::Type::Dynamic, {7, 7, 7}, {box({1, 1, 1})}, 5.0f);
  // These are ASSERTs because the rest depends on them: only when the new body sits in the same
  // slot under another generation does using the old id prove anything.
  ASSERT_EQ(fresh.index, car.body.index);
  ASSERT_NE(fresh.generation, car.body.generation);

  // Both kinds of dead id get the same treatment: one that was valid once, and the default one
  // that never was. The setters run first, so the getters below also show that nothing was stored
  // under the dead id.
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
    // A second destroy through the stale id must not free the slot, which now belongs to the new
    // body.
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
  // The new body still has exactly what it was created with. Had any call above gone by index
  // alone, its position, velocity, mass, kinematic flag or shape would differ here.
  EXPECT_TRUE(w().isAlive(fresh));
  EXPECT_EQ(w().position(fresh), (Vector3{7, 7, 7}));
  EXPECT_EQ(w().velocity(fresh), Vector3{});
  EXPECT_EQ(w().mass(fresh), 5.0f);
  EXPECT_FALSE(w().isKinematic(fresh));
  EXPECT_TRUE(w().isShapeEnabled(fresh, 0));

  // No wheel was removed by itself: the wheel ids died together with the body that carried them.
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
    // Both outputs start away from zero and identity, so the checks below prove that a failed call
    // overwrites them instead of leaving the caller's old values.
    Vector3 p{5, 5, 5};
    Quaternion q = Quaternion::fromEuler(10, 20, 30);
    EXPECT_FALSE(w().wheelWorldPose(dead, p, q));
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
  // A static body reports a mass of 0, the same value a dead id gives, so mass alone cannot tell
  // the two apart.
  EXPECT_EQ(w().mass(ground), 0.0f);
}

// --- Bodies --------------------------------------------------------------------------------

TEST_F(BulletWorld, DroppedBoxComesToRestOnTheGround) {
  addGround(w());
  // Box sizes are half extents, so a crate of 0.5 rests with its centre at 0.5. From 3 m it falls
  // 2.5 m in about 0.7 s, which leaves over two of the three seconds to settle.
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {0, 3, 0}, {box({0.5f, 0.5f, 0.5f})}, 20.0f);
  EXPECT_EQ(w().gravity(), (Vector3{0, -9.81f, 0}));
  run(w(), 3 * kStepsPerSecond);
  EXPECT_NEAR(w().position(crate).y, 0.5f, 0.02f);
  EXPECT_LT(w().velocity(crate).magnitude(), 0.01f);
}

TEST_F(BulletWorld, GravityIsTheWorldsToChange) {
  const BodyId ball = addBody(w(), BodyDesc::Type::Dynamic, {0, 10, 0}, {sphere(0.5f)});
  // Gravity changes after the ball was added, so the new value has to reach bodies that already
  // exist. It replaces the old vector whole: one second at 4 m/s² gives 4 m/s along x and nothing
  // along y.
  w().setGravity({4, 0, 0});
  run(w(), kStepsPerSecond);
  EXPECT_NEAR(w().velocity(ball).x, 4.0f, 0.01f);
  EXPECT_NEAR(w().velocity(ball).y, 0.0f, 1e-6f);
  EXPECT_EQ(w().gravity(), (Vector3{4, 0, 0}));
}

TEST_F(BulletWorld, TeleportKeepsVelocity) {
  // Without gravity the set velocity is the only thing that moves the ball: after one step z is 30
  // + 5 * 0.02 = 30.1.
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

// One push on a resting body and the velocity it must leave. The mass matters to the two force
// modes and must not matter to the velocity change.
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
      // The point is on the box's top face, 0.5 m above its centre. The 1200 N along +X therefore
      // also give a torque of 600 N·m about -Z, while the centre gains the same speed as from a
      // plain force.
      w().addForceAtPosition(body, c.amount, {0, 0.5f, 0});
      break;
    case PushCase::VelocityChange:
      w().addVelocityChange(body, c.amount);
      EXPECT_EQ(w().velocity(body), c.expectedDeltaV);  // at once
      break;
  }
  // After a velocity change this step must add nothing more; after a force it is the step that
  // turns the push into speed.
  w().step(kDt);
  const Vector3 v = w().velocity(body);
  EXPECT_NEAR(v.x, c.expectedDeltaV.x, 1e-4f);
  EXPECT_NEAR(v.y, c.expectedDeltaV.y, 1e-4f);
  EXPECT_NEAR(v.z, c.expectedDeltaV.z, 1e-4f);
  EXPECT_EQ(w().angularVelocity(body).magnitude() > 1e-3f, c.expectSpin);
  w().step(kDt);  // a force lasts one step
  // A force that was kept for a second step would read 0.04 here instead of 0.02.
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
  // The body is yawed so that local and world offsets differ: the local (0, 0, 1.5) becomes about
  // (0.75, 0, 1.3) in the world. Mixing up the two spaces would put the pivot in the wrong place.
  const BodyId body = addBody(w(), BodyDesc::Type::Dynamic, {1, 2, 3}, {box({0.5f, 0.5f, 2})}, 10.0f, false, tilt);
  const Vector3 com{0, 0, 1.5f};
  w().setCenterOfMass(body, com);
  EXPECT_EQ(w().centerOfMass(body), com);
  // Only the point the body turns about has moved. The position callers read is still that of the
  // body's origin, not of its centre of mass.
  EXPECT_NEAR(distance(w().position(body), {1, 2, 3}), 0.0f, 1e-5f);
  const Vector3 pivot = w().position(body) + w().rotation(body) * com;
  // 2 rad/s over 20 steps of 0.02 s is a turn of 0.8 rad. On a radius of 1.5 m the origin moves 2
  // * 1.5 * sin(0.4), about 1.17 m, hence the bound of 1 m below.
  w().setAngularVelocity(body, {0, 2, 0});
  run(w(), 20);
  // It turned about the centre of mass: that point stayed, the body's origin swung round it.
  EXPECT_NEAR(distance(w().position(body) + w().rotation(body) * com, pivot), 0.0f, 1e-3f);
  EXPECT_GT(distance(w().position(body), {1, 2, 3}), 1.0f);
  EXPECT_NEAR(distance(w().position(body), pivot), 1.5f, 1e-3f);
}

TEST_F(BulletWorld, KinematicBodyStaysWherePutAndCarriesOthers) {
  const BodyId platform = addBody(w(), BodyDesc::Type::Dynamic, {0, 2, 0}, {box({2, 0.25f, 2})}, 100.0f);
  // The speed is given while the body is still dynamic, so the switch itself has to drop it;
  // otherwise the platform would read as moving while it stands still.
  w().setVelocity(platform, {3, 0, 0});
  w().setKinematic(platform, true);
  EXPECT_TRUE(w().isKinematic(platform));
  EXPECT_EQ(w().velocity(platform), Vector3{});
  w().addVelocityChange(platform, {0, 5, 0});  // physics does not move it, nor do pushes
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {0, 3, 0}, {box({0.5f, 0.5f, 0.5f})}, 500.0f);
  run(w(), 2 * kStepsPerSecond);
  EXPECT_NEAR(distance(w().position(platform), {0, 2, 0}), 0.0f, 1e-6f);
  // The platform's top is at 2 + 0.25 and the crate's half height is 0.5, which makes 2.75.
  // Weighing five times the platform's own 100 kg, the crate would push it down if it still
  // reacted to contacts.
  EXPECT_NEAR(w().position(crate).y, 2.75f, 0.02f);  // a heavy crate rests on it
  // Read as motion, this jump of 2 m within one step would be 100 m/s. The crate, whose top is
  // near 3.25, is clear of the platform's new underside at 3.75 and simply falls.
  w().setPosition(platform, {0, 4, 0});              // teleported, it does not fling the crate
  run(w(), 5);
  EXPECT_LT(w().velocity(crate).y, 0.1f);
  w().setKinematic(platform, false);
  EXPECT_FALSE(w().isKinematic(platform));
  // Ten steps are 0.2 s, enough to fall about 0.2 m from 4, so 3.9 is passed with room to spare.
  run(w(), 10);
  EXPECT_LT(w().position(platform).y, 3.9f);  // dynamic again: it falls
}

TEST_F(BulletWorld, StaticBodyCanNotBecomeKinematic) {
  const BodyId ground = addGround(w());
  // The request is dropped without an error, and the body does not report itself as kinematic
  // afterwards.
  w().setKinematic(ground, true);
  EXPECT_FALSE(w().isKinematic(ground));
}

// A unit cube's corners and the 12 triangles of its faces.
ShapeDesc cubeMesh(float half, uint64_t user) {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Mesh;
  s.userData = user;
  // The bits of the index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
  // (binary 101) is (+half, -half, +half). The index list below relies on this numbering.
  for (int i = 0; i < 8; ++i) {
    s.vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
  }
  // Six indices in a row make the two triangles of one face: the first six use corners 0 to 3,
  // which have bit 2 clear and so form the face at z = -half.
  s.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
               2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  return s;
}

// A shape, the way it is turned when dropped, and the height at which its origin must end up.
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
  // The ray is long enough to reach the ground as well, so getting this body back shows that the
  // shape itself stops rays, with its own user data.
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

// The box has three different half sizes, so resting at 0.25 shows that y is the one that counts.
// The capsule's long axis is Y until the turn of 90 degrees about Z lays it flat.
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
  // Both triangles are wound so that their normals point up by the right-hand rule, toward the
  // things that land on them.
  road.indices = {0, 2, 1, 0, 3, 2};
  const BodyId piece = addBody(w(), BodyDesc::Type::Static, {0, 1, 0}, {road});
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {5, 3, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 7)}, 20.0f);
  // The spawn height is measured from the surface under the car, so the road's 1 m is added. The
  // car and the crate stand 5 m to either side of the middle, which leaves x = 0 free for the ray
  // below.
  const Car car = addCar(w(), {-5, 1 + kCarSpawnHeight, 0});
  EventLog log;
  run(w(), 2 * kStepsPerSecond, {}, &log);
  EXPECT_NEAR(w().position(crate).y, 1.5f, 0.02f);
  // The crate lands after about half a second and then lies there for the rest of the run: a
  // contact that lasts begins once, not once per step.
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
  // From y = 5 down to the road at y = 1.
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
}

TEST_F(BulletWorld, NonsenseInputIsIgnoredNotSimulated) {
  addGround(w());
  ShapeDesc broken;
  broken.kind = ShapeDesc::Kind::Mesh;
  broken.vertices = {{0, 0, 0}, {1, 0, 0}};
  broken.indices = {0, 1, 7};  // no such vertex: nothing to collide with
  const BodyId odd = addBody(w(), BodyDesc::Type::Static, {0, 3, 0}, {broken});
  // A body whose only shape is unusable still exists and has a valid id, so callers need no
  // special case for it.
  EXPECT_TRUE(w().isAlive(odd));
  // No mass, a flat box: the body still gets a small positive mass and size.
  const BodyId crate = addBody(w(), BodyDesc::Type::Dynamic, {0, 1, 0}, {box({0.5f, 0, 0.5f})}, 0.0f);
  EXPECT_GT(w().mass(crate), 0.0f);
  const float nan = std::nanf("");
  // Each of these values has at least one NaN component. If a single one got into the simulation,
  // the position read after the run would not be finite.
  w().setPosition(crate, {nan, 0, 0});
  w().setVelocity(crate, {0, nan, 0});
  w().addForce(crate, {nan, nan, nan});
  w().setRotation(crate, {nan, 0, 0, 1});
  run(w(), kStepsPerSecond);
  const Vector3 p = w().position(crate);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  // With a half height of almost nothing, the crate's centre comes to rest practically at ground
  // level.
  EXPECT_NEAR(p.y, 0.0f, 0.01f);
  w().step(0);  // no time, no step
  w().step(nan);
  EXPECT_TRUE(w().events().empty());
}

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
  // The bodies are static and the test takes no step before casting, so a ray has to find them as
  // soon as they are added.
  const BodyId crate = addBody(w(), BodyDesc::Type::Static, {0, 2, 0}, {box({0.5f, 0.5f, 0.5f}, {}, 2)});
  const BodyId zone = addBody(w(), BodyDesc::Type::Static, {0, 5, 0}, {box({1, 0.5f, 1}, {}, 3, true)});
  const std::optional<RayHit> hit =
      w().raycast(c.origin, c.direction, c.maxDistance, c.ignoreCrate ? crate : BodyId{}, c.hitTriggers);
  ASSERT_EQ(hit.has_value(), c.expectHit);
  // An expected miss ends here, since there is no hit to read.
  if (!hit) return;
  EXPECT_EQ(hit->userData, c.expectUser);
  EXPECT_NEAR(hit->distance, c.expectDistance, 1e-3f);
  // This and the next check hold only because the rays that hit go straight down onto flat tops. A
  // slanted case would need its own expected normal and point.
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit->point.y, c.origin.y - c.expectDistance, 1e-3f);
  EXPECT_EQ(hit->body, c.expectUser == 1 ? ground : c.expectUser == 2 ? crate : zone);
}

// The short ray ends at y = 3, half a metre above the crate, having passed through the zone
// because triggers were not asked for.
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

}  // namespace
}  // namespace sg
