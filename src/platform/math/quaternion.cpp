#include "platform/math/quaternion.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/math/float_functions.h"
#include "platform/math/math_util.h"

namespace sg {

namespace {

// The half turn about one axis. sin(+0) is +0 and cos(+0) is 1 exactly, so an angle of +0 (the
// usual case: most rotations the game builds turn about one or two axes) skips both calls and
// gives the same bits.
Quaternion halfTurn(float half, int axis) {
  Quaternion q;
  if (std::bit_cast<uint32_t>(half) == 0u) return q;
  float s;
  sg::sincos(half, s, q.w);
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
  return q;
}

}  // namespace

Quaternion Quaternion::fromEuler(const Vector3& d) {
  // Heading about Y, then pitch about X, then roll about Z: q = qy * qx * qz.
  const Quaternion qx = halfTurn(d.x * kDeg2Rad * 0.5f, 0);
  const Quaternion qy = halfTurn(d.y * kDeg2Rad * 0.5f, 1);
  const Quaternion qz = halfTurn(d.z * kDeg2Rad * 0.5f, 2);
  return qy * qx * qz;
}

Quaternion Quaternion::angleAxis(float degrees, const Vector3& axis) {
  const Vector3 n = axis.normalized();
  const float h = degrees * kDeg2Rad * 0.5f;
  float s, c;
  sg::sincos(h, s, c);
  return {n.x * s, n.y * s, n.z * s, c};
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

namespace {

// The rotation matrix m = Ry * Rx * Rz of q = qy * qx * qz, as far as the Euler angles need it.
struct EulerBasis {
  float m00, m01, m02, m10, m11, m20, m22, sinPitch, cosPitch;

  explicit EulerBasis(const Quaternion& q)
      : m00(1.0f - 2.0f * (q.y * q.y + q.z * q.z)),
        m01(2.0f * (q.x * q.y - q.w * q.z)),
        m02(2.0f * (q.x * q.z + q.w * q.y)),
        m10(2.0f * (q.x * q.y + q.w * q.z)),
        m11(1.0f - 2.0f * (q.x * q.x + q.z * q.z)),
        m20(2.0f * (q.x * q.z - q.w * q.y)),
        m22(1.0f - 2.0f * (q.x * q.x + q.y * q.y)),
        sinPitch(-2.0f * (q.y * q.z - q.w * q.x)),  // -m12
        cosPitch(std::sqrt(m10 * m10 + m11 * m11)) {}

  // Straight up or down, heading and roll turn about the same axis: roll is folded into heading.
  bool atPole() const { return cosPitch < 1e-6f; }
  float heading() const { return atPole() ? sg::atan2(-m20, m00) : sg::atan2(m02, m22); }
};

}  // namespace

Vector3 Quaternion::toEuler() const {
  const EulerBasis b(*this);
  // atan2 rather than asin: asin loses precision right where a flipping car spends its time.
  const float pitch = sg::atan2(b.sinPitch, b.cosPitch);
  const float heading = b.heading();
  float roll = 0.0f;
  if (!b.atPole()) {
    if (std::fabs(b.sinPitch) < 0.7f) {
      roll = sg::atan2(b.m10, b.m11);
    } else {
      // Near the poles heading and roll alone are ill-conditioned and only their sum or difference
      // is well known: take roll from the top row given the heading found, so the pair describes
      // this rotation even when each is off.
      const float ch = sg::cos(heading), sh = sg::sin(heading);
      roll = sg::atan2(sh * b.sinPitch * b.m00 - ch * b.m01, ch * b.m00 + sh * b.sinPitch * b.m01);
    }
  }
  return {wrap360(pitch * kRad2Deg), wrap360(heading * kRad2Deg), wrap360(roll * kRad2Deg)};
}

float Quaternion::heading() const { return wrap360(EulerBasis(*this).heading() * kRad2Deg); }

float angle(const Quaternion& a, const Quaternion& b) {
  // Near 1, acos turns the last bits of the cosine into hundredths of a degree: the cosine is
  // taken of the exact unit quaternions, not of ones merely within rounding of unit length.
  auto rotation = [](const Quaternion& q) { return dot(q, q) < 1e-16f ? Quaternion::identity() : q; };
  const Quaternion p = rotation(a), q = rotation(b);
  const float d = std::fabs(dot(p, q)) / std::sqrt(dot(p, p) * dot(q, q));
  return 2.0f * sg::acos(clamp(d, 0.0f, 1.0f)) * kRad2Deg;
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
  const float omega = sg::acos(cosom);
  const float sinom = sg::sin(omega);
  const float s0 = sg::sin((1.0f - t) * omega) / sinom;
  const float s1 = sg::sin(t * omega) / sinom;
  return Quaternion{a.x * s0 + e.x * s1, a.y * s0 + e.y * s1, a.z * s0 + e.z * s1, a.w * s0 + e.w * s1}.normalized();
}

}  // namespace sg
