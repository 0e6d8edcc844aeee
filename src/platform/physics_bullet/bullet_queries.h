#pragma once
// Private to the Bullet backend: ray and sweep queries. Each callback skips the objects of one
// body (a BodyRecord, found through the objects' user pointer).
#include "platform/physics_bullet/bullet_records.h"

namespace sg::bullet {

// What one body's shapes touch, nearer than maxDistance; points and normals are taken from the
// touched side toward self.
struct TouchQuery : btCollisionWorld::ContactResultCallback {
  struct Touch {
    Side mine;
    Side theirs;
    ContactPoint point;
  };
  TouchQuery(const void* self, btScalar maxDistance) : self_(self), maxDistance_(maxDistance) {
    m_closestDistanceThreshold = maxDistance;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return ContactResultCallback::needsCollision(proxy) && obj->getUserPointer() != nullptr &&
           obj->getUserPointer() != self_;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > maxDistance_) return 0;
    const Side s0 = sideOf(w0), s1 = sideOf(w1);
    const Vector3 at = fromBt((cp.m_positionWorldOnA + cp.m_positionWorldOnB) * 0.5f);
    const Vector3 toward0 = fromBt(cp.m_normalWorldOnB);
    if (s0.body == self_)
      found.push_back({s0, s1, {at, toward0}});
    else if (s1.body == self_)
      found.push_back({s1, s0, {at, -toward0}});
    return 0;
  }
  std::vector<Touch> found;

 private:
  const void* self_;
  btScalar maxDistance_;
};

struct SweepAllHits : btCollisionWorld::ConvexResultCallback {
  explicit SweepAllHits(const void* self) : self_(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return ConvexResultCallback::needsCollision(proxy) && obj->getUserPointer() != nullptr &&
           obj->getUserPointer() != self_;
  }
  // Keeps m_closestHitFraction at 1 so every object along the path is reported.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    hits.push_back(sideOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1));
    return m_closestHitFraction;
  }
  std::vector<Side> hits;

 private:
  const void* self_;
};

// First collider in a continuous body's path, not counting what the solver already holds it
// against this step.
struct SweepFirstHit : btCollisionWorld::ClosestConvexResultCallback {
  SweepFirstHit(const btCollisionObject* self, const SolverContacts& held, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self_(self), held_(held) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!ClosestConvexResultCallback::needsCollision(proxy) || obj == self_ || !obj->hasContactResponse()) return false;
    for (const auto& [a, b] : held_) {
      if ((a == self_ && b == obj) || (b == self_ && a == obj)) return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Only what the body runs into stops it. A surface it closes in on by less than a couple of
    // centimetres in the step (the road under a car that slides and turns on it) is the solver's
    // business, not an obstacle to tunnel through.
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (-normal.dot(m_convexToWorld - m_convexFromWorld) < kSweepMinApproach) return m_closestHitFraction;
    hitChild = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  int hitChild = -1;

 private:
  const btCollisionObject* self_;
  const SolverContacts& held_;
};

// Exact ray against an oriented box: the slab test in the box's own frame. `fraction` is along
// from -> to; a ray that starts inside the box does not see it, as with every other collider.
bool rayBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal);

// The game's ray queries: Bullet's broadphase finds the candidates; boxes (all of a level's
// road, walls and gates) are hit exactly by the slab test, other shapes by Bullet's own ray test.
// The GJK ray test Bullet would use for a box costs as much as a physics step's worth of wheels.
class QueryRay : public btBroadphaseRayCallback {
 public:
  QueryRay(const btVector3& from, const btVector3& to, const void* skip)
      : from_(from), to_(to), filter_(from, to, skip), skip_(skip) {
    const btVector3 dir = (to - from).normalized();
    m_rayDirectionInverse =
        btVector3(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0], dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                  dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
    m_signs[0] = m_rayDirectionInverse[0] < 0;
    m_signs[1] = m_rayDirectionInverse[1] < 0;
    m_signs[2] = m_rayDirectionInverse[2] < 0;
    length_ = (to - from).length();
    m_lambda_max = length_;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (m_lambda_max == 0) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!filter_.needsCollision(obj->getBroadphaseHandle())) return true;
    testObject(obj);
    return true;
  }

  // Triangle meshes are hit through these triangles where the list has them (they must hold
  // every triangle of the mesh near the ray).
  void useTriangles(const std::vector<MeshTriangles>* meshes) { meshes_ = meshes; }

  // An object in no broadphase (a trigger, found in the trigger grid).
  void consider(const btCollisionObject* obj) {
    if (m_lambda_max == 0 || obj->getUserPointer() == skip_) return;
    testObject(obj);
  }

  // Walks the broadphase as its own ray test does (its two sets, the same bounds tests) but stops
  // at the first object hit, so `hit` comes out as that walk's would, with less work. `first`, an
  // object in the broadphase, is tried before the walk: the one that answered last time (a car's
  // ray meets the same road frame after frame). It counts only where the walk would reach it.
  void findAny(const btDbvtBroadphase& broadphase, const btCollisionObject* first,
               std::vector<const btDbvtNode*>& stack);

  btScalar fraction = 1;
  bool hit = false;
  const btCollisionObject* object = nullptr;
  int childIndex = -1;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};

 private:
  void testObject(const btCollisionObject* obj) {
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& frame = obj->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        test(obj, compound->getChildShape(i), frame * compound->getChildTransform(i), i);
    } else {
      test(obj, shape, frame, -1);
    }
    m_lambda_max = fraction * length_;
  }

  void test(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& frame, int child) {
    btScalar f = 1;
    btVector3 n;
    const MeshTriangles* cached = nullptr;
    if (meshes_ != nullptr && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
      for (const MeshTriangles& m : *meshes_)
        if (m.object == obj) cached = &m;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const auto* box = static_cast<const btBoxShape*>(shape);
      if (!rayBox(frame, box->getHalfExtentsWithMargin(), from_, to_, f, n)) return;
    } else if (cached != nullptr) {
      ClosestColliderRay one(from_, to_, nullptr);
      if (!rayTriangles(obj, frame, *cached, one)) return;
      f = one.m_closestHitFraction;
      n = one.normal;
      if (one.childIndex >= 0 && child < 0) child = one.childIndex;
    } else {
      ClosestColliderRay one(from_, to_, nullptr);
      const btTransform a(btQuaternion::getIdentity(), from_);
      const btTransform b(btQuaternion::getIdentity(), to_);
      btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(obj), shape, frame, one);
      if (!one.hasHit()) return;
      f = one.m_closestHitFraction;
      n = one.normal;
      if (one.childIndex >= 0 && child < 0) child = one.childIndex;
    }
    if (f >= fraction && hit) return;
    hit = true;
    fraction = f;
    normal = n;
    object = obj;
    childIndex = child;
    point.setInterpolate3(from_, to_, f);
  }

  // Whether the broadphase's ray walk, as it stands before any hit, goes into this node.
  bool enters(const btDbvtNode* node) const {
    const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
    btScalar tmin = 1;
    return btRayAabb2(from_, m_rayDirectionInverse, m_signs, bounds, tmin, 0, length_);
  }

  // Bullet's ray test of a triangle mesh, on the gathered triangles instead of the mesh's tree:
  // the ray in the mesh's frame, each triangle tested as the tree walk would hand it over.
  bool rayTriangles(const btCollisionObject* obj, const btTransform& frame, const MeshTriangles& mesh,
                    ClosestColliderRay& result) const;

  btVector3 from_;
  btVector3 to_;
  ClosestColliderRay filter_;
  const void* skip_;
  btScalar length_ = 0;
  const std::vector<MeshTriangles>* meshes_ = nullptr;
};

}  // namespace sg::bullet
