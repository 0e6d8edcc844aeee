// A box against a mesh's triangles: GJK is left out only where an axis separates the two, so the
// contacts are Bullet's own to the last bit, for boxes resting on, tilted over, sunk into,
// hovering above and hanging over the edge of a hilly, bending road; and a box turned across the
// road is spared the triangles its bounds reach but it does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics_bullet/bullet_box_triangle.h"

namespace sg::bullet {
namespace {

// A strip of road 12 m wide and 40 m long in 2 m steps, over a hill and bending to the right.
struct Road {
  Road() {
    for (int row = 0; row < 20; ++row) {
      mesh.addTriangle(at(row, -1), at(row + 1, -1), at(row, 1));
      mesh.addTriangle(at(row, 1), at(row + 1, -1), at(row + 1, 1));
    }
    shape = std::make_unique<btBvhTriangleMeshShape>(&mesh, true);
    object.setCollisionShape(shape.get());
  }
  static btVector3 at(int row, int side) {
    const btScalar s = row * 2.0f;
    return {side * 6.0f + 0.002f * s * s, height(s - 20), s - 20};
  }
  static btScalar height(btScalar z) { return 0.6f * std::sin((z + 20) * 0.25f); }
  static btScalar slope(btScalar z) { return 0.15f * std::cos((z + 20) * 0.25f); }
  btTriangleMesh mesh;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  btCollisionObject object;
};

std::vector<btManifoldPoint> collide(btCollisionDispatcher& dispatcher, Road& road, btBoxShape& box,
                                     const btTransform& pose) {
  btCollisionObject body;
  body.setCollisionShape(&box);
  body.setWorldTransform(pose);
  btCollisionObjectWrapper a(nullptr, &box, &body, pose, -1, -1);
  btCollisionObjectWrapper b(nullptr, road.shape.get(), &road.object, road.object.getWorldTransform(), -1, -1);
  btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&a, &b, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  btManifoldResult result(&a, &b);
  btDispatcherInfo info;
  algorithm->processCollision(&a, &b, info, &result);
  btManifoldArray manifolds;
  algorithm->getAllContactManifolds(manifolds);
  std::vector<btManifoldPoint> points;
  for (int m = 0; m < manifolds.size(); ++m)
    for (int p = 0; p < manifolds[m]->getNumContacts(); ++p) points.push_back(manifolds[m]->getContactPoint(p));
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
  return points;
}

bool same(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }

TEST(BoxTriangle, ContactsAreBulletsOwnToTheBit) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher gjk(&config), culled(&config);
  const auto maker = useBoxTriangleContacts(culled, config);
  Road road;
  btBoxShape box(btVector3(0.9f, 0.35f, 2.0f));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int touching = 0, apart = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const btScalar z = 16 * u(rng);
    const btScalar x = 0.002f * (z + 20) * (z + 20) + 7.5f * u(rng);
    // Along the slope, give or take a few degrees, at any heading, up to a hand's breadth into or
    // above the road; now and then tipped far over.
    const btQuaternion slope(btVector3(1, 0, 0), -std::atan(Road::slope(z)));
    const btQuaternion turn(btVector3(0, 1, 0), 3.2f * u(rng));
    const btQuaternion tilt(btVector3(u(rng), 0, u(rng)).safeNormalize(), (trial % 10 == 0 ? 1.2f : 0.06f) * u(rng));
    const btTransform pose(slope * tilt * turn, btVector3(x, Road::height(z) + 0.35f + 0.1f * u(rng), z));
    const std::vector<btManifoldPoint> want = collide(gjk, road, box, pose);
    const std::vector<btManifoldPoint> got = collide(culled, road, box, pose);
    (want.empty() ? apart : touching) += 1;
    ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
    for (std::size_t p = 0; p < want.size(); ++p) {
      EXPECT_EQ(got[p].getDistance(), want[p].getDistance()) << "trial " << trial;
      EXPECT_TRUE(same(got[p].m_positionWorldOnB, want[p].m_positionWorldOnB)) << "trial " << trial;
      EXPECT_TRUE(same(got[p].m_normalWorldOnB, want[p].m_normalWorldOnB)) << "trial " << trial;
      EXPECT_EQ(got[p].m_index1, want[p].m_index1) << "trial " << trial;
    }
  }
  EXPECT_GT(touching, 500);
  EXPECT_GT(apart, 200);
}

TEST(BoxTriangle, SeparatingAxesTellNearFromApart) {
  const btVector3 half(0.9f, 0.35f, 2.0f);
  // The road just under the box's floor; the same a little way below it; level with the box but
  // past its side; slanted across its corner, 7 cm off it (which only the triangle's own face
  // tells); and through its corner.
  const btVector3 under[3] = {{-5, -0.36f, -5}, {5, -0.36f, -5}, {0, -0.36f, 5}};
  const btVector3 below[3] = {{-5, -0.5f, -5}, {5, -0.5f, -5}, {0, -0.5f, 5}};
  const btVector3 aside[3] = {{1.0f, -1, -5}, {1.0f, 1, -5}, {1.0f, 0, 5}};
  const btVector3 acrossCorner[3] = {{1.5f, -1, 1.5f}, {1.5f, 1, 1.5f}, {0.5f, 0, 2.5f}};
  const btVector3 atCorner[3] = {{0.85f, 0, 1.95f}, {1.5f, 1, 2.0f}, {1.3f, -1, 2.6f}};
  EXPECT_FALSE(boxApartFromTriangle(half, under, 0.02f));
  EXPECT_TRUE(boxApartFromTriangle(half, below, 0.02f));
  EXPECT_FALSE(boxApartFromTriangle(half, below, 0.2f));
  EXPECT_TRUE(boxApartFromTriangle(half, aside, 0.02f));
  EXPECT_TRUE(boxApartFromTriangle(half, acrossCorner, 0.02f));
  EXPECT_FALSE(boxApartFromTriangle(half, acrossCorner, 0.1f));
  EXPECT_FALSE(boxApartFromTriangle(half, atCorner, 0.02f));
}

}  // namespace
}  // namespace sg::bullet
