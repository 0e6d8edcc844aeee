#pragma once
// 4x4 matrices for drawing: column-major, as GL takes them.
#include <cmath>

#include "platform/math/float_functions.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace sg {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }

  // Translation * rotation * scale, the pose of a drawn shape.
  static Mat4 pose(const Vector3& p, const Quaternion& q, const Vector3& s) {
    Mat4 r;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float rot[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
    const float sc[3] = {s.x, s.y, s.z};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) r.at(row, col) = rot[row][col] * sc[col];
    r.at(0, 3) = p.x;
    r.at(1, 3) = p.y;
    r.at(2, 3) = p.z;
    return r;
  }

  // World to camera: the camera looks along its forward (+Z), +Y up, +X right.
  static Mat4 view(const Vector3& eye, const Quaternion& q) {
    const Quaternion inv = q.inverse();
    Mat4 r = pose(Vector3::zero(), inv, Vector3::one());
    const Vector3 t = inv * (-eye);
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }

  // Camera to clip space for a camera looking along +Z: vertical field of view in degrees.
  static Mat4 perspective(float fovDeg, float aspect, float nearZ, float farZ) {
    Mat4 r;
    const float f = 1.0f / sg::tan(fovDeg * 0.5f * 3.14159265358979f / 180.0f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
    r.at(2, 3) = -2.0f * farZ * nearZ / (farZ - nearZ);
    r.at(3, 2) = 1.0f;
    r.at(3, 3) = 0.0f;
    return r;
  }

  // Screen pixels (origin bottom left) to clip space.
  static Mat4 ortho(float width, float height) {
    Mat4 r;
    r.at(0, 0) = 2.0f / width;
    r.at(1, 1) = 2.0f / height;
    r.at(0, 3) = -1.0f;
    r.at(1, 3) = -1.0f;
    return r;
  }
};

}  // namespace sg
