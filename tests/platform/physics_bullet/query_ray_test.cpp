// Ray queries against boxes are exact: checked against the box itself, for rays in every
// direction at rotated boxes, rather than against another ray routine. The hit-or-miss cast is
// checked against the closest-hit one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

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

// The hit-or-miss cast answers exactly as the closest-hit one, through every kind of collider,
// triggers, an ignored body, and the collider it met last being moved, switched off or destroyed.
TEST(QueryRay, HitOrMissAgreesWithTheClosestHitCast) {
  std::mt19937 rng(11);
  // In [-1, 1) from the engine's own numbers, which every standard library gives alike (its
  // distributions differ), so the browser build casts the same rays.
  auto u = [](std::mt19937& r) { return static_cast<float>(r() >> 8) * (2.0f / 16777216.0f) - 1.0f; };
  auto w = makeBulletPhysicsWorld();
  std::vector<BodyId> bodies;
  auto place = [&](BodyDesc::Type type, std::vector<ShapeDesc> shapes) {
    BodyDesc d;
    d.type = type;
    d.position = {12 * u(rng), 3 * u(rng), 12 * u(rng)};
    // One after the other: the order a call's arguments are worked out in is the compiler's.
    const float pitch = 90 * u(rng), heading = 180 * u(rng), roll = 90 * u(rng);
    d.rotation = Quaternion::fromEuler(pitch, heading, roll);
    d.shapes = std::move(shapes);
    bodies.push_back(w->createBody(d));
  };
  // A floor under the middle, which rays down meet frame after frame, and scattered blocks.
  place(BodyDesc::Type::Static, {test::box({8, 0.5f, 8}, {0, -6, 0}, 99)});
  for (int k = 0; k < 30; ++k) {
    const Vector3 half{0.3f + std::fabs(u(rng)), 0.3f + std::fabs(u(rng)), 0.3f + std::fabs(u(rng))};
    place(BodyDesc::Type::Static, {test::box(half, {}, 100 + k)});
  }
  for (int k = 0; k < 4; ++k) place(BodyDesc::Type::Static, {test::sphere(0.5f + std::fabs(u(rng)), 200 + k)});
  ShapeDesc ramp;
  ramp.kind = ShapeDesc::Kind::Mesh;
  ramp.vertices = {{-3, 0, -3}, {3, 0, -3}, {3, 2, 3}, {-3, 2, 3}};
  ramp.indices = {0, 1, 2, 0, 2, 3};
  place(BodyDesc::Type::Static, {ramp});
  place(BodyDesc::Type::Dynamic, {test::box({1, 0.3f, 2}), test::box({0.5f, 0.5f, 0.5f}, {0, 0.8f, 0})});
  place(BodyDesc::Type::Kinematic, {test::sphere(0.8f)});
  place(BodyDesc::Type::Static, {test::box({1.5f, 1.5f, 1.5f}, {}, 300, true)});
  const BodyId car = bodies[bodies.size() - 3];

  auto agree = [&](const Vector3& from, const Vector3& dir, float length, BodyId ignore, bool triggers) {
    const bool closest = w->raycast(from, dir, length, ignore, triggers).has_value();
    EXPECT_EQ(w->raycastAny(from, dir, length, ignore, triggers), closest)
        << "from " << from.x << " " << from.y << " " << from.z << " along " << dir.x << " " << dir.y << " " << dir.z;
    return closest;
  };
  int hits = 0, misses = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const Vector3 from{14 * u(rng), 6 * u(rng), 14 * u(rng)};
    // Straight down most of the time, as a car asks, else any way; some rays run along an axis.
    Vector3 dir = trial % 3 == 0 ? Vector3{u(rng), u(rng), u(rng)} : Vector3::down();
    if (trial % 7 == 0) dir = Vector3{0, 0, 1};
    if (dir.magnitude() < 0.1f) continue;
    const float length = 1.0f + 15.0f * std::fabs(u(rng));
    const bool hit = agree(from, dir, length, trial % 5 == 0 ? car : BodyId{}, trial % 4 == 0);
    (hit ? hits : misses)++;
    // Again from nearby, where the collider just met is tried first, and after it changed.
    agree(from + Vector3{0.3f * u(rng), 0, 0.3f * u(rng)}, dir, length, {}, false);
    if (trial % 97 == 0) {
      const BodyId b = bodies[static_cast<std::size_t>(trial) % bodies.size()];
      w->setPosition(b, w->position(b) + Vector3{3 * u(rng), 0, 3 * u(rng)});
    }
    if (trial % 251 == 0) w->setShapeEnabled(car, 0, !w->isShapeEnabled(car, 0));
    if (trial % 401 == 0) w->step(0.02f);
    agree(from, dir, length, {}, false);
  }
  EXPECT_GT(hits, 250) << misses << " misses";
  EXPECT_GT(misses, 300) << hits << " hits";

  // The collider met last goes: the next ray must not see it.
  const Vector3 above{0, 30, 0};
  BodyDesc lone;
  lone.type = BodyDesc::Type::Static;
  lone.position = {0, 25, 0};
  lone.shapes = {test::box({1, 1, 1})};
  const BodyId gone = w->createBody(lone);
  EXPECT_TRUE(w->raycastAny(above, Vector3::down(), 8));
  w->destroyBody(gone);
  EXPECT_FALSE(w->raycastAny(above, Vector3::down(), 8));
  // As with the closest-hit cast, a ray that cannot be cast hits nothing.
  EXPECT_FALSE(w->raycastAny(above, Vector3::zero(), 50));
  EXPECT_FALSE(w->raycastAny(above, Vector3::down(), 0));
}

}  // namespace
}  // namespace sg
