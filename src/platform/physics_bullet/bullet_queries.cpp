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

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  QueryRay ray(from, to, chassis_->getUserPointer());
  world_->getBroadphase()->rayTest(from, to, ray);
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
