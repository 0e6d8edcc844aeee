#pragma once
// Unit quaternions for rotations. Euler angles are in degrees and apply Z, then X, then Y
// (roll, pitch, heading), so the y component of toEuler() is the heading.
#include <cmath>
#include <cstring>

#include "platform/math/vector3.h"

namespace sg {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion fromEuler(const Vector3& degrees);
  static Quaternion fromEuler(float xDeg, float yDeg, float zDeg) { return fromEuler({xDeg, yDeg, zDeg}); }
  static Quaternion angleAxis(float degrees, const Vector3& axis);
  // Rotation whose forward (+Z) looks along `forward` with `up` as close to up as possible.
  static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up());

  // Euler angles in degrees, each in [0, 360).
  Vector3 toEuler() const;
  // toEuler().y alone, without the other two angles' work.
  float heading() const;
  Quaternion inverse() const { return {-x, -y, -z, w}; }
  // Of unit length; one that already is (its squared length within kUnitTolerance of 1, a couple
  // of float roundings) comes back as it is.
  // The poses of every frame go through these few: they are inline so a pose write is not a
  // chain of calls.
  Quaternion normalized() const {
    const float m2 = x * x + y * y + z * z + w * w;
    if (std::fabs(m2 - 1.0f) <= kUnitTolerance) return *this;
    const float m = std::sqrt(m2);
    if (m < 1e-8f) return identity();
    return {x / m, y / m, z / m, w / m};
  }
  static constexpr float kUnitTolerance = 2.5e-7f;
  Vector3 rotate(const Vector3& v) const {
    const Vector3 u{x, y, z};
    const Vector3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }

  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(const Vector3& v) const { return rotate(v); }
  constexpr bool operator==(const Quaternion&) const = default;
};

// The rotation of Euler angles that mostly stay the same from frame to frame (a view's or a
// part's target pose), worked out again only when they change, bit for bit.
class EulerRotation {
 public:
  const Quaternion& of(const Vector3& degrees) {
    if (!known_ || std::memcmp(&degrees_, &degrees, sizeof degrees) != 0) {
      rotation_ = Quaternion::fromEuler(degrees);
      degrees_ = degrees;
      known_ = true;
    }
    return rotation_;
  }

 private:
  bool known_ = false;
  Vector3 degrees_;
  Quaternion rotation_;
};

inline float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two rotations.
float angle(const Quaternion& a, const Quaternion& b);
// Interpolations take t clamped to 0..1 and follow the shorter way round.
Quaternion nlerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);  // same as nlerp
Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace sg
