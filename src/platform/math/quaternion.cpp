#include "platform/math/quaternion.h"

#include <cmath>

#include "platform/math/math_util.h"

namespace sg {

Quaternion Quaternion::fromEuler(const Vector3& d) {
  // Heading about Y, then pitch about X, then roll about Z: q = qy * qx * qz.
  const float hx = d.x * kDeg2Rad * 0.5f;
  const float hy = d.y * kDeg2Rad * 0.5f;
  const float hz = d.z * kDeg2Rad * 0.5f;
  const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  return qy * qx * qz;
}

Quaternion Quaternion::angleAxis(float degrees, const Vector3& axis) {
  const Vector3 n = axis.normalized();
  const float h = degrees * kDeg2Rad * 0.5f;
  const float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = cross(up, f);
  if (r.sqrMagnitude() < 1e-10f) {
    // Looking straight along `up`: any right vector perpendicular to it will do.
    r = cross(Vector3::forward(), f);
    if (r.sqrMagnitude() < 1e-10f) r = Vector3::right();
  }
  r = r.normalized();
  const Vector3 u = cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  Quaternion q;
  const float trace = m00 + m11 + m22;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vector3 Quaternion::toEuler() const {
  // Inverse of q = qy * qx * qz, from the rotation matrix m = Ry * Rx * Rz.
  const float m00 = 1.0f - 2.0f * (y * y + z * z);
  const float m01 = 2.0f * (x * y - w * z);
  const float m02 = 2.0f * (x * z + w * y);
  const float m10 = 2.0f * (x * y + w * z);
  const float m11 = 1.0f - 2.0f * (x * x + z * z);
  const float m20 = 2.0f * (x * z - w * y);
  const float m22 = 1.0f - 2.0f * (x * x + y * y);
  const float sinPitch = -2.0f * (y * z - w * x);  // -m12
  const float cosPitch = std::sqrt(m10 * m10 + m11 * m11);
  // atan2 rather than asin: asin loses precision right where a flipping car spends its time.
  const float pitch = std::atan2(sinPitch, cosPitch);
  float heading, roll;
  if (cosPitch < 1e-6f) {
    // Straight up or down: heading and roll turn about the same axis; fold roll into heading.
    heading = std::atan2(-m20, m00);
    roll = 0.0f;
  } else {
    heading = std::atan2(m02, m22);
    if (std::fabs(sinPitch) < 0.7f) {
      roll = std::atan2(m10, m11);
    } else {
      // Near the poles heading and roll alone are ill-conditioned and only their sum or difference
      // is well known: take roll from the top row given the heading found, so the pair describes
      // this rotation even when each is off.
      const float ch = std::cos(heading), sh = std::sin(heading);
      roll = std::atan2(sh * sinPitch * m00 - ch * m01, ch * m00 + sh * sinPitch * m01);
    }
  }
  return {wrap360(pitch * kRad2Deg), wrap360(heading * kRad2Deg), wrap360(roll * kRad2Deg)};
}

float angle(const Quaternion& a, const Quaternion& b) {
  // Near 1, acos turns the last bits of the cosine into hundredths of a degree: the cosine is
  // taken of the exact unit quaternions, not of ones merely within rounding of unit length.
  auto rotation = [](const Quaternion& q) { return dot(q, q) < 1e-16f ? Quaternion::identity() : q; };
  const Quaternion p = rotation(a), q = rotation(b);
  const float d = std::fabs(dot(p, q)) / std::sqrt(dot(p, p) * dot(q, q));
  return 2.0f * std::acos(clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Quaternion nlerp(const Quaternion& a, const Quaternion& b, float t) {
  t = clamp01(t);
  const float s = dot(a, b) < 0.0f ? -1.0f : 1.0f;
  return Quaternion{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                    a.w + (s * b.w - a.w) * t}
      .normalized();
}

Quaternion lerp(const Quaternion& a, const Quaternion& b, float t) { return nlerp(a, b, t); }

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t) {
  t = clamp01(t);
  float cosom = dot(a, b);
  Quaternion e = b;
  if (cosom < 0.0f) {
    cosom = -cosom;
    e = {-b.x, -b.y, -b.z, -b.w};
  }
  if (cosom > 0.9995f) return nlerp(a, e, t);
  const float omega = std::acos(cosom);
  const float sinom = std::sin(omega);
  const float s0 = std::sin((1.0f - t) * omega) / sinom;
  const float s1 = std::sin(t * omega) / sinom;
  return Quaternion{a.x * s0 + e.x * s1, a.y * s0 + e.y * s1, a.z * s0 + e.z * s1, a.w * s0 + e.w * s1}.normalized();
}

}  // namespace sg
