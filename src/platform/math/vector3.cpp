/*
 * Implements the out-of-line vector operations, plus the scalar moveTowards and approximately
 * declared in math_util.h.
 */
#include "platform/math/vector3.h"

#include "platform/math/math_util.h"

namespace sg {

Vector3 Vector3::normalized() const {
  const float m = magnitude();
  // Too short to give a reliable direction, so callers get zero and can test for it, as
  // lookRotation does.
  if (m < 1e-5f) return zero();
  return *this / m;
}

float distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }

Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
  t = clamp01(t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float dist = d.magnitude();
  // The zero test keeps a negative maxDelta from dividing by zero.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

bool approximately(float a, float b, float eps) { return std::fabs(a - b) <= eps; }

}  // namespace sg
