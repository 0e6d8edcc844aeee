/*
 * Turns shape descriptions into Bullet collision shapes, joins a body's solid ones into a compound
 * and takes two lengths from its bounds. The compound only points at shapes owned by the body's
 * records, so those must outlive it. Measuring reads the compound stored in the record, so it has
 * to come after that is set.
 */
#include "platform/physics_bullet/bullet_shapes.h"

#include <algorithm>

namespace sg::bullet {

std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& d, bool onStaticBody,
                                            std::unique_ptr<btTriangleMesh>& mesh) {
  auto size = [](float v) { return std::max(std::fabs(v), kMinSize); };
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      return std::make_unique<btBoxShape>(
          btVector3(size(d.halfExtents.x), size(d.halfExtents.y), size(d.halfExtents.z)));
    case ShapeDesc::Kind::Sphere:
      return std::make_unique<btSphereShape>(size(d.radius));
    case ShapeDesc::Kind::Capsule: {
      const float r = size(d.radius);
      // Bullet measures a capsule between its cap centres, so both radii come off: radius 0.5 and
      // height 2 give 1.
      return std::make_unique<btCapsuleShape>(r, std::max(0.0f, size(d.height) - 2 * r));
    }
    case ShapeDesc::Kind::Mesh: {
      if (!onStaticBody) {
        if (d.vertices.empty()) return nullptr;
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vector3& v : d.vertices) hull->addPoint(toBt(v), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
      }
      mesh = std::make_unique<btTriangleMesh>();
      for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        const uint32_t a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
        if (a >= d.vertices.size() || b >= d.vertices.size() || c >= d.vertices.size()) continue;
        mesh->addTriangle(toBt(d.vertices[a]), toBt(d.vertices[b]), toBt(d.vertices[c]));
      }
      if (mesh->getNumTriangles() == 0) {
        mesh.reset();
        return nullptr;
      }
      // The shape keeps only a pointer to the triangles, so `mesh` must live as long as it does.
      return std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    }
  }
  return nullptr;
}

std::unique_ptr<btCompoundShape> buildCompound(const BodyRecord& b) {
  auto compound = std::make_unique<btCompoundShape>();
  for (const ShapeRecord& s : b.shapes) {
    if (s.trigger || !s.enabled || !s.shape) continue;
    // Skipped shapes leave no gap, so a child's position in the compound can differ from its shape
    // index.
    compound->addChildShape(offset(-b.centerOfMass) * s.local, s.shape.get());
  }
  return compound;
}

void measure(BodyRecord& b) {
  b.sweepThreshold = 0;
  b.reach = 0;
  if (!b.compound || b.compound->getNumChildShapes() == 0) return;
  btVector3 lo, hi;
  b.compound->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  b.sweepThreshold = 0.5f * half[half.minAxis()];
  // Distance to the bounds' centre plus their half diagonal: never less than the distance to the
  // farthest corner.
  b.reach = ((hi + lo) * 0.5f).length() + half.length();
}

}  // namespace sg::bullet
