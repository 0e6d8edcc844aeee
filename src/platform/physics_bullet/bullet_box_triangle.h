#pragma once
// Private to the Bullet backend: a box against one triangle of a static mesh. Bullet hands every
// triangle whose bounds meet the box's to GJK, and for a car's floor pan on a road that was most
// of the car's step: a box turned across the road has bounds twice its footprint, so half the
// triangles GJK ran on were nowhere near it. Here the thirteen axes that can separate a box from
// a triangle are tried first, and GJK runs only where none of them does: the same contacts, from
// the same GJK, on the triangles that can have one.
#include <memory>

#include "platform/physics_bullet/bullet_records.h"

namespace sg::bullet {

// Box (first) against triangle (second), as the convex-against-mesh algorithm asks for each
// triangle near the box; the contact itself is Bullet's convex-convex algorithm's.
class BoxTriangleAlgorithm final : public btCollisionAlgorithm {
 public:
  BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithmCreateFunc& gjk);

  void processCollision(const btCollisionObjectWrapper* box, const btCollisionObjectWrapper* triangle,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // as Bullet's convex-convex algorithm: the world's own sweeps handle fast bodies
  }
  void getAllContactManifolds(btManifoldArray&) override {}  // the mesh's algorithm owns the manifold

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(btCollisionAlgorithmCreateFunc& gjk) : gjk(gjk) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* box,
                                                   const btCollisionObjectWrapper* triangle) override;
    btCollisionAlgorithmCreateFunc& gjk;
  };

 private:
  btCollisionAlgorithmConstructionInfo ci_;
  btCollisionAlgorithmCreateFunc& gjk_;
};

// Whether a separating axis keeps a box (its half extents, at the origin of its own frame) more
// than `reach` away from a triangle given in that frame.
bool boxApartFromTriangle(const btVector3& half, const btVector3 (&v)[3], btScalar reach);

// From here on the dispatcher's box-against-triangle contacts skip GJK where an axis separates the
// two (closest-point queries keep Bullet's own). The returned algorithm maker must live while the
// dispatcher collides anything, and `config` (the dispatcher's) as long as the maker.
std::unique_ptr<btCollisionAlgorithmCreateFunc> useBoxTriangleContacts(btCollisionDispatcher& dispatcher,
                                                                       btCollisionConfiguration& config);

}  // namespace sg::bullet
