// Ray queries against boxes are exact: checked against the box itself, for rays in every
// direction at rotated boxes, rather than against another ray routine.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/physics/physics_test_support.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"

namespace sg {
namespace {

bool inside(const Vector3& local, const Vector3& half, float slack) {
  return std::fabs(local.x) <= half.x + slack && std::fabs(local.y) <= half.y + slack &&
         std::fabs(local.z) <= half.z + slack;
}

TEST(QueryRay, HitsRotatedBoxesExactlyOnTheirSurfaceAndMissesCleanly) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int hits = 0, misses = 0;
  for (int trial = 0; trial < 300; ++trial) {
    auto w = makeBulletPhysicsWorld();
    const Vector3 half{0.5f + 3 * std::fabs(u(rng)), 0.5f + 3 * std::fabs(u(rng)), 0.5f + 3 * std::fabs(u(rng))};
    const Vector3 centre{5 * u(rng), 5 * u(rng), 5 * u(rng)};
    const Quaternion rot = Quaternion::fromEuler(180 * u(rng), 180 * u(rng), 180 * u(rng));
    BodyDesc d;
    d.type = BodyDesc::Type::Static;
    d.position = centre;
    d.rotation = rot;
    d.shapes = {test::box(half, {}, 42)};
    w->createBody(d);
    // From a point well outside, roughly toward the box, so that both hits and misses occur.
    const Vector3 origin = centre + Vector3{u(rng), u(rng), u(rng)}.normalized() * 15.0f;
    const Vector3 aim = centre + Vector3{u(rng), u(rng), u(rng)} * 4.0f;
    const Vector3 dir = (aim - origin).normalized();
    const auto hit = w->raycast(origin, dir, 40.0f);
    auto local = [&](const Vector3& p) { return rot.inverse() * (p - centre); };
    if (hit) {
      ++hits;
      EXPECT_EQ(hit->userData, 42u);
      // On the surface, reached from outside, with the normal of the face it hit.
      EXPECT_TRUE(inside(local(hit->point), half, 1e-3f));
      EXPECT_FALSE(inside(local(origin + dir * (hit->distance - 0.01f)), half, 0.0f));
      EXPECT_NEAR((origin + dir * hit->distance - hit->point).magnitude(), 0.0f, 1e-3f);
      EXPECT_LT(dot(hit->normal, dir), 0.0f);
      EXPECT_NEAR(hit->normal.magnitude(), 1.0f, 1e-4f);
    } else {
      ++misses;
      for (float t = 0; t <= 40.0f; t += 0.02f)
        ASSERT_FALSE(inside(local(origin + dir * t), half, -1e-3f)) << "at " << t;
    }
  }
  EXPECT_GT(hits, 50);
  EXPECT_GT(misses, 50);
}

TEST(QueryRay, ARayStartingInsideABoxDoesNotSeeItButSeesWhatLiesBeyond) {
  auto w = makeBulletPhysicsWorld();
  BodyDesc room;
  room.type = BodyDesc::Type::Static;
  room.shapes = {test::box({2, 2, 2}, {}, 1)};
  w->createBody(room);
  BodyDesc floor;
  floor.type = BodyDesc::Type::Static;
  floor.position = {0, -10, 0};
  floor.shapes = {test::box({20, 1, 20}, {}, 2)};
  w->createBody(floor);
  const auto hit = w->raycast({0, 0, 0}, Vector3::down(), 50);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->userData, 2u);
  EXPECT_NEAR(hit->distance, 9.0f, 1e-4f);
}

}  // namespace
}  // namespace sg
