/*
 * Builds small physics scenes for tests and steps them at a fixed rate. The add helpers fill
 * descriptions and hand them to the world the caller passes in, so only ids come back and a scene
 * lasts as long as its world. `run` then advances that world and, given a log, gathers each step's
 * events, which tests query by kind and user tags.
 */
#pragma once
// The Bullet world's test bench: bodies, flat ground, a four-wheeled 1200 kg car, the events a
// run produced, and running fixed 0.02 s steps, as the frame loop does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/math_util.h"
#include "platform/physics/physics_test_support.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_physics.h"

namespace sg::bullet_test {

// Tied to the constant below: 50 steps of 0.02 s make one second, so a change to one needs the
// other changed too.
inline constexpr float kDt = 0.02f;
inline constexpr int kStepsPerSecond = 50;
inline constexpr uint64_t kGroundTag = 1;
inline constexpr uint64_t kChassisTag = 100;

using Kind = PhysicsEvent::Kind;

using test::box;

using test::sphere;

inline BodyId addBody(PhysicsWorld& w, BodyDesc::Type type, Vector3 at, std::vector<ShapeDesc> shapes,
                      float mass = 1.0f, bool continuous = false, Quaternion rotation = {}) {
  BodyDesc d;
  d.type = type;
  d.position = at;
  d.rotation = rotation;
  d.mass = mass;
  d.continuous = continuous;
  d.shapes = std::move(shapes);
  return w.createBody(d);
}

// Flat ground whose top is at y = 0.
inline BodyId addGround(PhysicsWorld& w, float halfThickness = 0.5f, uint64_t user = kGroundTag) {
  // The centre sits half a thickness down: with 0.5 the box spans y = -1 to 0, and a thicker
  // ground grows downwards only.
  return addBody(w, BodyDesc::Type::Static, {0, -halfThickness, 0}, {box({500, halfThickness, 500}, {}, user)});
}

// A 1200 kg car, 1.8 × 0.7 × 4.2 m, on four raycast wheels: 0 front left, 1 front right,
// 2 rear left, 3 rear right.
struct Car {
  BodyId body;
  std::array<WheelId, 4> wheels;
};
inline constexpr float kCarMass = 1200.0f;
inline constexpr float kWheelRadius = 0.35f;
inline constexpr Vector3 kChassisHalf{0.9f, 0.35f, 2.1f};

inline Car addCar(PhysicsWorld& w, Vector3 at, std::vector<ShapeDesc> extraShapes = {}, bool continuous = true) {
  // The chassis goes in first, so it stays shape 0 and extra shapes follow from 1 in the order
  // given.
  std::vector<ShapeDesc> shapes{box(kChassisHalf, {}, kChassisTag)};
  for (ShapeDesc& s : extraShapes) shapes.push_back(std::move(s));
  Car car;
  car.body = addBody(w, BodyDesc::Type::Dynamic, at, std::move(shapes), kCarMass, continuous);
  w.setCenterOfMass(car.body, {0, -0.2f, 0});
  // The order here fixes the wheel indices: negative x is left, positive z is front.
  const std::array<Vector3, 4> mounts{Vector3{-0.8f, -0.15f, 1.4f}, Vector3{0.8f, -0.15f, 1.4f},
                                      Vector3{-0.8f, -0.15f, -1.4f}, Vector3{0.8f, -0.15f, -1.4f}};
  for (int i = 0; i < 4; ++i) {
    WheelDesc wd;
    wd.localPosition = mounts[i];
    wd.radius = kWheelRadius;
    wd.userData = 200 + i;
    car.wheels[i] = w.addWheel(car.body, wd);
  }
  return car;
}

// The car comes to rest from a short drop.
inline constexpr float kCarSpawnHeight = 0.9f;

// Everything the steps produced, queried by kind and sides.
struct EventLog {
  std::vector<PhysicsEvent> all;
  void take(const PhysicsWorld& w) { all.insert(all.end(), w.events().begin(), w.events().end()); }
  int count(Kind kind, uint64_t self, uint64_t other) const {
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const PhysicsEvent& e) {
      return e.kind == kind && e.self == self && e.other == other;
    }));
  }
  int count(Kind kind) const {
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const PhysicsEvent& e) { return e.kind == kind; }));
  }
  // The pointer leads into `all`, so a later `take` may leave it dangling. Sides are ordered: a
  // match for (1, 100) does not find (100, 1).
  const PhysicsEvent* first(Kind kind, uint64_t self, uint64_t other) const {
    for (const PhysicsEvent& e : all) {
      if (e.kind == kind && e.self == self && e.other == other) return &e;
    }
    return nullptr;
  }
};

// `each` runs after the step and its logging, so at index i it sees that step's events, and
// whatever it changes acts from the next step.
inline void run(PhysicsWorld& w, int steps, const std::function<void(int)>& each = {}, EventLog* log = nullptr) {
  for (int i = 0; i < steps; ++i) {
    w.step(kDt);
    if (log) log->take(w);
    if (each) each(i);
  }
}

inline Vector3 forwardOf(const PhysicsWorld& w, BodyId b) { return w.rotation(b) * Vector3::forward(); }
inline float headingDegrees(const PhysicsWorld& w, BodyId b) {
  const Vector3 f = forwardOf(w, b);
  // Zero along +z and 90 along +x; it jumps between 180 and -180 when facing -z.
  return std::atan2(f.x, f.z) * kRad2Deg;
}

class BulletWorld : public ::testing::Test {
 protected:
  std::unique_ptr<PhysicsWorld> world_ = makeBulletPhysicsWorld();
  PhysicsWorld& w() { return *world_; }
};

}  // namespace sg::bullet_test
