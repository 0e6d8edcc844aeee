#include "platform/physics_bullet/bullet_box_triangle.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sg::bullet {

namespace {

// GJK's distances are not exact to the last bit: a triangle is left out only when it is clearly
// farther than a contact can be.
constexpr btScalar kSlack = 0.005f;

// A convex polygon being clipped: a quad cut by three planes keeps at most seven corners.
struct Polygon {
  static constexpr int kMax = 8;
  btVector3 p[kMax];
  int n = 0;
  void add(const btVector3& v) {
    if (n < kMax) p[n++] = v;
  }
};

// The part of `in` where normal . p >= offset.
void clip(const Polygon& in, const btVector3& normal, btScalar offset, Polygon& out) {
  out.n = 0;
  for (int i = 0; i < in.n; ++i) {
    const btVector3& a = in.p[i];
    const btVector3& b = in.p[i + 1 < in.n ? i + 1 : 0];
    const btScalar da = normal.dot(a) - offset;
    const btScalar db = normal.dot(b) - offset;
    if (da >= 0) out.add(a);
    if ((da >= 0) != (db >= 0)) out.add(a + (b - a) * (da / (da - db)));
  }
}

}  // namespace

BoxOnTriangle boxOnTriangle(const btVector3& h, const btVector3 (&v)[3], btScalar reach) {
  BoxOnTriangle out;
  auto radius = [&](const btVector3& d) {
    return h.x() * std::fabs(d.x()) + h.y() * std::fabs(d.y()) + h.z() * std::fabs(d.z());
  };
  // The gap along unit axis d between the box and the triangle (negative: how deep they overlap),
  // the box on whichever side it is less deep.
  auto gapAlong = [&](const btVector3& d) {
    const btScalar r = radius(d);
    const btScalar p0 = d.dot(v[0]), p1 = d.dot(v[1]), p2 = d.dot(v[2]);
    return std::max(std::min({p0, p1, p2}) - r, -r - std::max({p0, p1, p2}));
  };
  const btVector3 sides[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  btVector3 normal = sides[0].cross(sides[1]);
  const btScalar area = normal.length();
  if (!(area > SIMD_EPSILON)) return out;  // a sliver: GJK's
  normal /= area;
  if (normal.dot(v[0]) > 0) normal = -normal;  // toward the box's centre
  // The triangle's face.
  const btScalar faceGap = -radius(normal) - normal.dot(v[0]);
  bool face = true;
  if (faceGap > reach) {
    out.kind = BoxOnTriangle::Kind::Apart;
    return out;
  }
  // The box's faces.
  for (int i = 0; i < 3; ++i) {
    const btScalar gap =
        std::max(std::min({v[0][i], v[1][i], v[2][i]}) - h[i], -h[i] - std::max({v[0][i], v[1][i], v[2][i]}));
    if (gap > reach) {
      out.kind = BoxOnTriangle::Kind::Apart;
      return out;
    }
    if (gap > faceGap + btScalar(1e-5)) face = false;
  }
  // A box edge against a triangle edge. Nearly parallel pairs make axes whose gaps hardly differ
  // from the face's: the face gives way only to an edge clearly shallower.
  for (int i = 0; i < 3; ++i) {
    btVector3 e(0, 0, 0);
    e[i] = 1;
    for (const btVector3& side : sides) {
      btVector3 d = e.cross(side);
      const btScalar length2 = d.length2();
      if (!(length2 > btScalar(1e-6) * side.length2())) continue;  // parallel: the faces decide
      d /= btSqrt(length2);
      const btScalar gap = gapAlong(d);
      if (gap > reach) {
        out.kind = BoxOnTriangle::Kind::Apart;
        return out;
      }
      if (gap - btScalar(0.05) * std::fabs(gap) - btScalar(1e-4) > faceGap) face = false;
    }
  }
  if (!face) return out;
  // The box's face turned most against the triangle, clipped to the triangle's prism: its
  // deepest point is the contact.
  int i = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(normal[k]) > std::fabs(normal[i])) i = k;
  const int a = (i + 1) % 3, b = (i + 2) % 3;
  Polygon quad, cut;
  const int signA[4] = {1, -1, -1, 1}, signB[4] = {1, 1, -1, -1};
  for (int k = 0; k < 4; ++k) {
    btVector3 c(0, 0, 0);
    c[i] = normal[i] > 0 ? -h[i] : h[i];
    c[a] = signA[k] * h[a];
    c[b] = signB[k] * h[b];
    quad.add(c);
  }
  for (int j = 0; j < 3 && quad.n > 0; ++j) {
    btVector3 inward = normal.cross(sides[j]);
    if (inward.dot(v[(j + 2) % 3] - v[j]) < 0) inward = -inward;
    clip(quad, inward, inward.dot(v[j]), cut);
    quad = cut;
  }
  if (quad.n == 0) return out;  // the face lies off the triangle: an edge of it is GJK's
  const btScalar plane = normal.dot(v[0]);
  int deepest = 0;
  btScalar depth = BT_LARGE_FLOAT;
  for (int k = 0; k < quad.n; ++k) {
    const btScalar d = normal.dot(quad.p[k]) - plane;
    if (d < depth) {
      depth = d;
      deepest = k;
    }
  }
  out.kind = BoxOnTriangle::Kind::Face;
  out.normal = normal;
  out.distance = depth;
  out.onTriangle = quad.p[deepest] - normal * depth;
  return out;
}

BoxTriangleAlgorithm::BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                           btCollisionAlgorithmCreateFunc& gjk)
    : btCollisionAlgorithm(ci), ci_(ci), gjk_(gjk) {}

void BoxTriangleAlgorithm::processCollision(const btCollisionObjectWrapper* boxWrap,
                                            const btCollisionObjectWrapper* triangleWrap, const btDispatcherInfo& info,
                                            btManifoldResult* result) {
  const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
  const auto* tri = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
  const btTransform& frame = boxWrap->getWorldTransform();
  const btTransform toBox = frame.inverseTimes(triangleWrap->getWorldTransform());
  const btVector3 v[3] = {toBox(tri->m_vertices1[0]), toBox(tri->m_vertices1[1]), toBox(tri->m_vertices1[2])};
  btPersistentManifold* manifold = ci_.m_manifold;
  // A contact is kept up to the manifold's breaking distance; a triangle's margin makes it that
  // much thicker toward the box.
  const btScalar breaking = manifold != nullptr ? manifold->getContactBreakingThreshold() : gContactBreakingThreshold;
  const btScalar margin = tri->getMargin();
  const btScalar reach = breaking + margin + result->m_closestPointDistanceThreshold + kSlack;
  const BoxOnTriangle on = boxOnTriangle(box->getHalfExtentsWithMargin(), v, reach);
  if (on.kind == BoxOnTriangle::Kind::Apart) return;
  if (on.kind == BoxOnTriangle::Kind::Face && manifold != nullptr) {
    if (on.distance - margin > breaking) return;
    result->setPersistentManifold(manifold);
    result->addContactPoint(frame.getBasis() * on.normal, frame(on.onTriangle + on.normal * margin),
                            on.distance - margin);
    return;
  }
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
