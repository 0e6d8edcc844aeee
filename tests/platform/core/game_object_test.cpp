#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/game_object.h"

namespace {

struct Link {
  sg::Vector3 position;
  sg::Vector3 euler;  // degrees
};

struct ChainCase {
  const char* name;
  std::vector<Link> links;  // root first; the last one is the object under test
};

// A detached object tree, one object per link, each the child of the one before.
struct Chain {
  std::unique_ptr<sg::GameObject> root;
  sg::GameObject* leaf = nullptr;

  explicit Chain(const std::vector<Link>& links) {
    for (const Link& l : links) {
      sg::GameObject* o = nullptr;
      if (!root) {
        root = std::make_unique<sg::GameObject>("Root");
        o = root.get();
      } else {
        o = leaf->addDetachedChild(std::make_unique<sg::GameObject>("Child"));
      }
      o->transform().setLocalPosition(l.position);
      o->transform().setLocalEulerAngles(l.euler);
      leaf = o;
    }
  }
};

void expectNear(const sg::Vector3& a, const sg::Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Same rotation up to the sign of the quaternion.
void expectSameRotation(const sg::Quaternion& a, const sg::Quaternion& b) {
  EXPECT_NEAR(std::fabs(sg::dot(a.normalized(), b.normalized())), 1.0f, 1e-5f);
}

class TransformChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(TransformChain, WorldPoseIsPositionAndRotationToTheBit) {
  const Chain c(GetParam().links);
  sg::Vector3 p;
  sg::Quaternion q;
  c.leaf->transform().worldPose(p, q);
  // Exactly equal: the physics layer compares poses bit for bit to spot teleports.
  EXPECT_EQ(p, c.leaf->transform().position());
  EXPECT_EQ(q, c.leaf->transform().rotation());
}

TEST_P(TransformChain, WorldSettersLandWhereAsked) {
  Chain c(GetParam().links);
  sg::Transform& t = c.leaf->transform();
  const sg::Vector3 target{3.5f, -2.0f, 7.25f};
  t.setPosition(target);
  expectNear(t.position(), target, 1e-4f);
  const sg::Quaternion turned = sg::Quaternion::fromEuler(10.0f, 200.0f, -30.0f);
  t.setRotation(turned);
  expectSameRotation(t.rotation(), turned);
  {
    SCOPED_TRACE("turning leaves the object where it is");
    expectNear(t.position(), target, 1e-4f);
  }

  // Poses from the physics step land the same way, but do not count as a move by game code.
  const uint64_t version = t.version();
  const sg::Vector3 fromPhysics{-1.0f, 0.5f, 12.0f};
  const sg::Quaternion spun = sg::Quaternion::fromEuler(0.0f, 45.0f, 5.0f);
  t.setWorldPoseFromPhysics(fromPhysics, spun);
  expectNear(t.position(), fromPhysics, 1e-4f);
  expectSameRotation(t.rotation(), spun);
  EXPECT_EQ(t.version(), version);
}

// The tyre meshes are placed with one write a frame: it must land on the bits the two writes
// gave, and still count as a move by game code.
TEST_P(TransformChain, PositionAndRotationAtOnceGiveTheTwoWritesBits) {
  Chain a(GetParam().links), b(GetParam().links);
  const sg::Vector3 target{3.5f, -2.0f, 7.25f};
  const sg::Quaternion turned = sg::Quaternion::fromEuler(10.0f, 200.0f, -30.0f);
  a.leaf->transform().setPosition(target);
  a.leaf->transform().setRotation(turned);
  const uint64_t before = b.leaf->transform().version();
  b.leaf->transform().setPositionAndRotation(target, turned);
  EXPECT_EQ(b.leaf->transform().localPosition(), a.leaf->transform().localPosition());
  EXPECT_EQ(b.leaf->transform().localRotation(), a.leaf->transform().localRotation());
  EXPECT_EQ(b.leaf->transform().position(), a.leaf->transform().position());
  EXPECT_EQ(b.leaf->transform().rotation(), a.leaf->transform().rotation());
  EXPECT_NE(b.leaf->transform().version(), before);
}

TEST_P(TransformChain, PointsGoIntoTheLocalFrameAndBack) {
  const Chain c(GetParam().links);
  const sg::Transform& t = c.leaf->transform();
  for (const sg::Vector3 local : {sg::Vector3{0, 0, 0}, sg::Vector3{1, 2, 3}, sg::Vector3{-4, 0.5f, 10}}) {
    const sg::Vector3 world = t.transformPoint(local);
    expectNear(world, t.position() + t.rotation() * local, 1e-5f);
    expectNear(t.inverseTransformPoint(world), local, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Hierarchies, TransformChain,
                         ::testing::Values(
                             // A root object: its local pose is its world pose.
                             ChainCase{"Root", {{{1, 2, 3}, {0, 30, 0}}}},
                             // A wheel on a car: one parent, turned and tilted.
                             ChainCase{"OneParent", {{{10, 1, -5}, {5, 90, 0}}, {{0.8f, -0.3f, 1.4f}, {0, 0, 0}}}},
                             // A mesh under a wheel under a body under a level root: every level turns.
                             ChainCase{"FourDeep",
                                       {{{0, 0, 100}, {0, 180, 0}},
                                        {{2, 1, 0}, {15, 45, 0}},
                                        {{0.8f, -0.3f, 1.4f}, {0, -20, 10}},
                                        {{0, 0.1f, 0}, {90, 0, 0}}}}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

TEST(Transform, ChildOfATurnedParentSitsAlongTheParentsAxes) {
  // Turned a quarter right, the parent's forward (+Z) is the world's +X.
  const Chain c({{{1, 0, 0}, {0, 90, 0}}, {{0, 0, 2}, {0, 0, 0}}});
  expectNear(c.leaf->transform().position(), {3, 0, 0}, 1e-5f);
  expectNear(c.leaf->transform().forward(), {1, 0, 0}, 1e-5f);
}

}  // namespace
