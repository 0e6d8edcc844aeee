#include "platform/physics_bullet/bullet_queries.h"

#include <algorithm>

namespace sg::bullet {

bool rayBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
  const btTransform inv = box.inverse();
  const btVector3 a = inv(from);
  const btVector3 d = inv(to) - a;
  btScalar enter = 0;
  btScalar leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < SIMD_EPSILON) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - a[i]) / d[i];
    btScalar t1 = (half[i] - a[i]) / d[i];
    btScalar s = -1;  // entering through the face on the negative side
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;  // starts inside
  btVector3 n(0, 0, 0);
  n[axis] = side;
  fraction = enter;
  normal = box.getBasis() * n;
  return true;
}

void QueryRay::findAny(const btDbvtBroadphase& broadphase, const btCollisionObject* first,
                       std::vector<const btDbvtNode*>& stack) {
  const btDbvt* sets[2] = {&broadphase.m_sets[0], &broadphase.m_sets[1]};
  if (const auto* proxy = first ? static_cast<const btDbvtProxy*>(first->getBroadphaseHandle()) : nullptr) {
    // The walk hands a leaf over when it and every node above it meet the ray.
    const btDbvtNode* node = proxy->leaf;
    bool reached = node != nullptr;
    for (; reached && node->parent != nullptr; node = node->parent) reached = enters(node);
    if (reached && enters(node) && (node == sets[0]->m_root || node == sets[1]->m_root)) {
      process(proxy);
      if (hit) return;
    }
  }
  // A miss there leaves the ray as it was, so the walk sees what a walk on its own would.
  for (const btDbvt* set : sets) {
    if (set->m_root == nullptr) continue;
    stack.clear();
    stack.push_back(set->m_root);
    while (!stack.empty()) {
      const btDbvtNode* node = stack.back();
      stack.pop_back();
      if (!enters(node)) continue;
      if (node->isinternal()) {
        stack.push_back(node->childs[0]);
        stack.push_back(node->childs[1]);
        continue;
      }
      process(static_cast<const btBroadphaseProxy*>(node->data));
      if (hit) return;
    }
  }
}

bool QueryRay::rayTriangles(const btCollisionObject* obj, const btTransform& frame, const MeshTriangles& mesh,
                            ClosestColliderRay& result) const {
  // As btCollisionWorld::rayTestSingle does for a triangle mesh: the hit's normal is turned into
  // the world frame before it is reported.
  struct Bridge : btTriangleRaycastCallback {
    Bridge(const btVector3& from, const btVector3& to, ClosestColliderRay& r, const btCollisionObject* o,
           const btTransform& t)
        : btTriangleRaycastCallback(from, to, r.m_flags), result(r), object(o), frame(t) {}
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int index) override {
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = part;
      info.m_triangleIndex = index;
      btCollisionWorld::LocalRayResult hit(object, &info, frame.getBasis() * normalLocal, fraction);
      return result.addSingleResult(hit, true);
    }
    ClosestColliderRay& result;
    const btCollisionObject* object;
    btTransform frame;
  };
  const btTransform toLocal = frame.inverse();
  Bridge bridge(toLocal * from_, toLocal * to_, result, obj, frame);
  bridge.m_hitFraction = result.m_closestHitFraction;
  for (const MeshTriangles::Triangle& t : mesh.triangles) {
    btVector3 corners[3] = {t.corners[0], t.corners[1], t.corners[2]};
    bridge.processTriangle(corners, t.part, t.index);
  }
  return result.hasHit();
}

void WheelRaycaster::gather(const btVector3& lo, const btVector3& hi) {
  struct Collect : btDbvt::ICollide {
    std::vector<const btDbvtNode*>* out;
    void Process(const btDbvtNode* leaf) override { out->push_back(leaf); }
  };
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  for (int s = 0; s < 2; ++s) {
    leaves_[s].clear();
    Collect collect;
    collect.out = &leaves_[s];
    broadphase_.m_sets[s].collideTV(broadphase_.m_sets[s].m_root, box, collect);
  }
  // The static meshes' triangles under the box, in each mesh's frame.
  struct Keep : btTriangleCallback {
    std::vector<MeshTriangles::Triangle>* out;
    void processTriangle(btVector3* t, int part, int index) override {
      out->push_back({{t[0], t[1], t[2]}, part, index});
    }
  };
  meshes_.clear();
  for (int s = 0; s < 2; ++s)
    for (const btDbvtNode* leaf : leaves_[s]) {
      const auto* obj =
          static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
      const btCollisionShape* shape = obj->getCollisionShape();
      if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) continue;
      MeshTriangles& m = meshes_.emplace_back();
      m.object = obj;
      btVector3 localLo, localHi;
      // A centimetre more all round, so that turning the box into the mesh's frame cannot round
      // a ray's end out of it: more triangles than the rays meet change nothing.
      btTransformAabb(lo, hi, btScalar(0.01), obj->getWorldTransform().inverse(), localLo, localHi);
      Keep keep;
      keep.out = &m.triangles;
      static_cast<const btBvhTriangleMeshShape*>(shape)->processAllTriangles(&keep, localLo, localHi);
    }
  lo_ = lo;
  hi_ = hi;
  gathered_ = true;
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  const bool inside = lo.x() >= lo_.x() && lo.y() >= lo_.y() && lo.z() >= lo_.z() && hi.x() <= hi_.x() &&
                      hi.y() <= hi_.y() && hi.z() <= hi_.z();
  if (!gathered_ || !inside) {
    // This ray and those of all the vehicle's wheels where they were last placed.
    if (vehicle_ != nullptr)
      for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        const btWheelInfo& w = vehicle_->getWheelInfo(i);
        const btVector3 top = w.m_raycastInfo.m_hardPointWS;
        const btVector3 end =
            top + w.m_raycastInfo.m_wheelDirectionWS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
        lo.setMin(top);
        lo.setMin(end);
        hi.setMax(top);
        hi.setMax(end);
      }
    gather(lo, hi);
  }
  QueryRay ray(from, to, chassis_->getUserPointer());
  ray.useTriangles(&meshes_);
  // As btDbvtBroadphase::rayTest walks its two sets: leaves whose bounds the ray meets within its
  // reach as it stood when the set's walk began.
  for (int s = 0; s < 2; ++s) {
    const btScalar reach = ray.m_lambda_max;
    for (const btDbvtNode* leaf : leaves_[s]) {
      const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
      btScalar tmin = 1, lambdaMin = 0;
      if (btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, tmin, lambdaMin, reach))
        ray.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
  }
  WheelRayHit hit;
  if (ray.hit) {
    result.m_hitPointInWorld = ray.point;
    result.m_hitNormalInWorld = ray.normal;
    result.m_distFraction = ray.fraction;
    hit.object = ray.object;
    hit.childIndex = ray.childIndex;
  }
  hits_.push_back(hit);
  return const_cast<btCollisionObject*>(hit.object);
}

}  // namespace sg::bullet
