#pragma once
// Private to the Bullet backend: a box against one triangle of a static mesh. Bullet hands every
// triangle whose bounds meet the box's to GJK, and for a car's floor pan on a road that was most
// of the car's step. Here the thirteen axes that can separate a box from a triangle are tried
// first: a triangle they keep apart is left alone (a box turned across a road has bounds twice
// its footprint), and where the triangle's own face is the shallowest way out, as for a pan on
// the road, the contact is the box's deepest point under the face, as GJK would find it iterating.
// Edge and box-face contacts (a box over a mesh's rim, or on its corner) stay GJK's.
#include <memory>

#include "platform/physics_bullet/bullet_records.h"

namespace sg::bullet {

// Box (first) against triangle (second), as the convex-against-mesh algorithm asks for each
// triangle near the box, with the manifold it shares.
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

// How a box (its half extents, at the origin of its own frame) meets a triangle given in that
// frame, as far as `reach`: apart; on the triangle's face, with the box's deepest point under it
// (`onTriangle`, the face's `normal` toward the box and the signed `distance`, negative when they
// overlap); or on an edge or a box face.
struct BoxOnTriangle {
  enum class Kind { Apart, Face, Other } kind = Kind::Other;
  btVector3 onTriangle{0, 0, 0};
  btVector3 normal{0, 1, 0};
  btScalar distance = 0;
};
BoxOnTriangle boxOnTriangle(const btVector3& half, const btVector3 (&v)[3], btScalar reach);

// From here on the dispatcher's box-against-triangle contacts are these (closest-point queries
// keep Bullet's own). The returned algorithm maker must live while the dispatcher collides
// anything, and `config` (the dispatcher's) as long as the maker.
std::unique_ptr<btCollisionAlgorithmCreateFunc> useBoxTriangleContacts(btCollisionDispatcher& dispatcher,
                                                                       btCollisionConfiguration& config);

}  // namespace sg::bullet
