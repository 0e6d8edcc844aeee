/*
 * Builds box and sphere shape descriptions in one expression for tests of physics backends; each
 * helper sets the kind and its sizes and leaves the remaining fields at ShapeDesc's defaults.
 */
#pragma once
// Shape helpers shared by the physics backend tests.
#include <cstdint>

#include "platform/physics/physics_world.h"

namespace sg::test {

inline ShapeDesc box(Vector3 half, Vector3 at = {}, uint64_t user = 0, bool trigger = false) {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Box;
  s.halfExtents = half;
  s.localPosition = at;
  s.userData = user;
  s.isTrigger = trigger;
  return s;
}

inline ShapeDesc sphere(float radius, uint64_t user = 0) {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Sphere;
  s.radius = radius;
  s.userData = user;
  return s;
}

}  // namespace sg::test
