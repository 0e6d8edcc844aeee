// A box against a mesh's triangles, against Bullet's own GJK on the same box: for boxes resting
// on, tilted over, sunk into, hovering above and hanging over the edge of a hilly, bending road,
// every contact lies on both surfaces, nothing GJK finds is missed, the deepest point is mostly
// GJK's own, and where a separating axis keeps them apart there is no contact.
#include <gtest/gtest.h>

#include <cmath>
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

// Where a point of the mesh lies, as barycentric weights on its triangle (of index `index`).
bool onRoad(const btVector3& p, int index, btScalar slack) {
  const int row = index / 2;
  const btVector3 t[2][3] = {{Road::at(row, -1), Road::at(row + 1, -1), Road::at(row, 1)},
                             {Road::at(row, 1), Road::at(row + 1, -1), Road::at(row + 1, 1)}};
  const btVector3* v = t[index % 2];
  const btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
  if (std::fabs(n.normalized().dot(p - v[0])) > slack) return false;
  for (int j = 0; j < 3; ++j) {
    const btVector3 inward = n.cross(v[(j + 1) % 3] - v[j]).normalized();
    if (inward.dot(p - v[j]) < -slack) return false;
  }
  return true;
}

// Within `slack` of the box's surface, or up to `inside` under it.
bool onBox(const btTransform& pose, const btVector3& half, const btVector3& p, btScalar slack, btScalar inside) {
  const btVector3 l = pose.invXform(p);
  btScalar out = -BT_LARGE_FLOAT;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(l[i]) > half[i] + slack) return false;
    out = std::max(out, std::fabs(l[i]) - half[i]);
  }
  return out > -inside;
}

TEST(BoxTriangle, ContactsLieOnBothAndMatchGjk) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher gjk(&config), ours(&config);
  const auto maker = useBoxTriangleContacts(ours, config);
  Road road;
  const btVector3 half(0.9f, 0.35f, 2.0f);
  btBoxShape box(half);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int touching = 0, apart = 0, alike = 0;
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
    const std::vector<btManifoldPoint> got = collide(ours, road, box, pose);
    btScalar wantDeepest = BT_LARGE_FLOAT, gotDeepest = BT_LARGE_FLOAT;
    btVector3 wantNormal(0, 0, 0), gotNormal(0, 0, 0);
    for (const btManifoldPoint& p : want)
      if (p.getDistance() < wantDeepest) wantDeepest = p.getDistance(), wantNormal = p.m_normalWorldOnB;
    for (const btManifoldPoint& p : got) {
      if (p.getDistance() < gotDeepest) gotDeepest = p.getDistance(), gotNormal = p.m_normalWorldOnB;
      EXPECT_TRUE(onRoad(p.m_positionWorldOnB, p.m_index1, 2e-3f)) << "trial " << trial;
      // (GJK's own contacts, at the box's edges, are on its rounded edges: up to its margin in.)
      EXPECT_TRUE(onBox(pose, half, p.m_positionWorldOnA, 2e-3f, box.getMargin() + 2e-3f)) << "trial " << trial;
      EXPECT_NEAR((p.m_positionWorldOnA - p.m_positionWorldOnB).dot(p.m_normalWorldOnB), p.getDistance(), 1e-4f);
    }
    if (want.empty() && got.empty()) {
      ++apart;
      continue;
    }
    if (trial % 10 == 0) continue;  // tipped over: GJK's penetration depths wander there
    ++touching;
    // Nothing GJK finds is missed...
    if (!want.empty() && wantDeepest < -0.005f) {
      EXPECT_FALSE(got.empty()) << "trial " << trial;
    }
    // ...and mostly it is the same point.
    if (!want.empty() && !got.empty() && std::fabs(gotDeepest - wantDeepest) < 0.003f &&
        gotNormal.dot(wantNormal) > 0.99f)
      ++alike;
  }
  EXPECT_GT(touching, 500);
  EXPECT_GT(apart, 200);
  // (The rest are mostly GJK's: its depths for a box corner sunk into a long, thin triangle wander
  // by centimetres, where the separating axes are exact.)
  EXPECT_GT(alike, touching * 8 / 10);
}

bool apart(const btVector3& half, const btVector3 (&v)[3], btScalar reach) {
  return boxOnTriangle(half, v, reach).kind == BoxOnTriangle::Kind::Apart;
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
  EXPECT_FALSE(apart(half, under, 0.02f));
  EXPECT_TRUE(apart(half, below, 0.02f));
  EXPECT_FALSE(apart(half, below, 0.2f));
  EXPECT_TRUE(apart(half, aside, 0.02f));
  EXPECT_TRUE(apart(half, acrossCorner, 0.02f));
  EXPECT_FALSE(apart(half, acrossCorner, 0.1f));
  EXPECT_FALSE(apart(half, atCorner, 0.02f));
}

}  // namespace
}  // namespace sg::bullet
