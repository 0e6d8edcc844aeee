#include "platform/physics_bullet/bullet_box_triangle.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sg::bullet {

namespace {
// GJK's distances are not exact to the last bit: a triangle is left out only when it is clearly
// farther than a contact can be, so that every contact GJK would have found it still finds.
constexpr btScalar kSlack = 0.005f;
}  // namespace

bool boxApartFromTriangle(const btVector3& h, const btVector3 (&v)[3], btScalar reach) {
  // The box's faces.
  for (int i = 0; i < 3; ++i) {
    if (std::min({v[0][i], v[1][i], v[2][i]}) - h[i] > reach) return true;
    if (-h[i] - std::max({v[0][i], v[1][i], v[2][i]}) > reach) return true;
  }
  // Apart along d (of any length) when the triangle's and the box's spans on it are further apart
  // than reach times its length.
  auto apart = [&](const btVector3& d) {
    const btScalar r = h.x() * std::fabs(d.x()) + h.y() * std::fabs(d.y()) + h.z() * std::fabs(d.z());
    const btScalar p0 = d.dot(v[0]), p1 = d.dot(v[1]), p2 = d.dot(v[2]);
    const btScalar gap = std::max(std::min({p0, p1, p2}) - r, -r - std::max({p0, p1, p2}));
    return gap > 0 && gap * gap > reach * reach * d.length2();
  };
  const btVector3 sides[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  // The triangle's face.
  const btVector3 normal = sides[0].cross(sides[1]);
  if (apart(normal)) return true;
  // A box edge against a triangle edge. Edges along the box axis nearest the triangle's normal
  // first: for a box over a road they are the ones that tell the triangles off its corners.
  int up = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(normal[i]) > std::fabs(normal[up])) up = i;
  for (int k = 0; k < 3; ++k) {
    btVector3 e(0, 0, 0);
    e[(up + k) % 3] = 1;
    for (const btVector3& side : sides) {
      const btVector3 d = e.cross(side);
      if (!(d.length2() > btScalar(1e-8) * side.length2())) continue;  // parallel: the faces decide
      if (apart(d)) return true;
    }
  }
  return false;
}

BoxTriangleAlgorithm::BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                           btCollisionAlgorithmCreateFunc& gjk)
    : btCollisionAlgorithm(ci), ci_(ci), gjk_(gjk) {}

void BoxTriangleAlgorithm::processCollision(const btCollisionObjectWrapper* boxWrap,
                                            const btCollisionObjectWrapper* triangleWrap, const btDispatcherInfo& info,
                                            btManifoldResult* result) {
  const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
  const auto* tri = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
  const btTransform toBox = boxWrap->getWorldTransform().inverseTimes(triangleWrap->getWorldTransform());
  const btVector3 v[3] = {toBox(tri->m_vertices1[0]), toBox(tri->m_vertices1[1]), toBox(tri->m_vertices1[2])};
  // A contact is kept up to the manifold's breaking distance (the triangle's margin makes it
  // that much thicker); without a manifold GJK makes its own, with the default one.
  const btScalar breaking =
      ci_.m_manifold != nullptr ? ci_.m_manifold->getContactBreakingThreshold() : gContactBreakingThreshold;
  const btScalar reach = breaking + tri->getMargin() + result->m_closestPointDistanceThreshold + kSlack;
  if (boxApartFromTriangle(box->getHalfExtentsWithMargin(), v, reach)) return;
  btCollisionAlgorithm* gjk = gjk_.CreateCollisionAlgorithm(ci_, boxWrap, triangleWrap);
  gjk->processCollision(boxWrap, triangleWrap, info, result);
  gjk->~btCollisionAlgorithm();
  m_dispatcher->freeCollisionAlgorithm(gjk);
}

btCollisionAlgorithm* BoxTriangleAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper*, const btCollisionObjectWrapper*) {
  void* room = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleAlgorithm));
  return new (room) BoxTriangleAlgorithm(ci, gjk);
}

std::unique_ptr<btCollisionAlgorithmCreateFunc> useBoxTriangleContacts(btCollisionDispatcher& dispatcher,
                                                                       btCollisionConfiguration& config) {
  auto made = std::make_unique<BoxTriangleAlgorithm::CreateFunc>(
      *config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE));
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, made.get());
  return made;
}

}  // namespace sg::bullet
