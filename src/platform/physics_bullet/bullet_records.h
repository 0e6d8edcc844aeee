#pragma once
// Private to the Bullet backend: what it keeps of each body, shape and wheel, conversions
// between our math and Bullet's, and the sides of touching pairs.
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <compare>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/float_functions.h"
#include "platform/physics/physics_world.h"
#include "platform/physics_bullet/bullet_vehicle.h"

namespace sg::bullet {

constexpr float kMinMass = 0.001f;
constexpr float kMinSize = 0.001f;
// A pair starts touching when the solver has a contact point between them nearer than this...
constexpr btScalar kContactSlop = 0.01f;
// ...and stops when they are this far apart. Bullet's contact points come and go while a box
// rocks on an edge, and its distance queries round box edges off by a few centimetres; the gap
// keeps a resting contact from flickering.
constexpr btScalar kReleaseDistance = 0.05f;
// The least closing-in along a hit's normal in one step for the continuous sweep to stop a body.
constexpr btScalar kSweepMinApproach = 0.02f;
// A body slower than these for two seconds goes to sleep (and stops exactly where it is).
constexpr btScalar kSleepLinear = 0.05f;
constexpr btScalar kSleepAngular = 0.05f;
// Pairs of moving bodies with overlapping bounds that a step looks at. Bodies heaped into one
// spot make a pair of every two of them (half a million for a thousand), and Bullet keeps a
// contact manifold and solver rows for each: seconds per step and gigabytes. Past this many,
// further pairs of moving bodies pass through each other until earlier pairs part. A moving body
// always collides with the level and with kinematic bodies, however many pairs there are.
constexpr int kMaxMovingPairs = 2048;

inline btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Unit length; a rotation of no length is no rotation.
inline btQuaternion toBt(const Quaternion& q) {
  btQuaternion r(q.x, q.y, q.z, q.w);
  const btScalar len2 = r.length2();
  if (!(len2 > 1e-12f) || !std::isfinite(len2)) return btQuaternion::getIdentity();
  if (std::fabs(len2 - 1) <= Quaternion::kUnitTolerance) return r;  // unit already
  return r / btSqrt(len2);
}

inline btTransform offset(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

struct ShapeRecord {
  bool trigger = false;
  bool enabled = true;
  uint64_t userData = 0;
  btTransform local = btTransform::getIdentity();
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btTriangleInfoMap> edges;   // a static mesh's shared edges, for smooth sliding
  std::unique_ptr<btCollisionShape> shape;    // null when the description holds nothing to collide
  std::unique_ptr<btCollisionObject> object;  // static colliders and all triggers, while enabled
  // The shape's bounding sphere in its own frame (a shape never changes once made).
  btVector3 sphereCentre{0, 0, 0};
  btScalar sphereRadius = 0;
};

struct BodyRecord {
  BodyId id;
  BodyState state;
  bool continuous = false;
  float mass = 0;
  float friction = 0;
  float restitution = 0;
  btVector3 inertia{0, 0, 0};
  btVector3 centerOfMass{0, 0, 0};  // in the body frame
  btTransform staticPose = btTransform::getIdentity();
  std::vector<ShapeRecord> shapes;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<Vehicle> vehicle;
  std::vector<WheelId> wheels;                         // in the vehicle's wheel order
  btTransform stepStart = btTransform::getIdentity();  // centre-of-mass frame when the step began
  // How far it turned from stepStart to where the step left it, once worked out; below zero
  // until then (or after the continuous sweep put it back).
  btScalar stepTurn = -1;
  // Rises whenever the body's frame changes (steps, teleports), once the change is made.
  uint64_t poseVersion = 0;
  // The body frame and its rotation at poseVersion, worked out once for every read of either
  // (the game's pose reads, its teleports and its wheels' poses); the rotation only when asked.
  struct Frame {
    uint64_t version = 0;
    bool hasRotation = false;
    btTransform frame;
    btQuaternion rotation;
  };
  mutable Frame frame;
  btScalar sweepThreshold = 0;  // motion per step above which a continuous body is swept
  btScalar reach = 0;           // farthest collider point from the centre of mass
};

// The façade's state of the wheel (its description and inputs) and Bullet's of it.
struct WheelRecord : WheelState {
  BodyRecord* body = nullptr;  // wheels die with their body
  int index = 0;
  uint64_t groundUserData = 0;
  // The wheel's world pose, worked out at most once per pose of its body and steering angle.
  struct Pose {
    uint64_t bodyVersion = 0;  // 0: none yet
    float steerAngle = 0;
    Vector3 position;
    Quaternion rotation;
    // The turns about the wheel's axes, kept while their angles stay (a wheel that does not steer,
    // or a frame without a step, takes no sine or cosine).
    struct Turn {
      bool known = false;
      btScalar angle = 0;
      btQuaternion q;
      const btQuaternion& about(const btVector3& axis, btScalar a) {
        // Bit for bit: a turn of -0 is not the one of +0.
        if (!known || std::memcmp(&angle, &a, sizeof a) != 0) {
          // As btQuaternion(axis, a) works it out, with the half angle's sine and cosine taken
          // together.
          btScalar sine, cosine;
          sg::sincos(a * btScalar(0.5), sine, cosine);
          const btScalar s = sine / axis.length();
          q.setValue(axis.x() * s, axis.y() * s, axis.z() * s, cosine);
          angle = a;
          known = true;
        }
        return q;
      }
    };
    Turn steer, spin;
  };
  mutable Pose pose;
};

inline bool isMoving(const BodyRecord& b) { return b.state.type != BodyDesc::Type::Static && !b.state.kinematic; }

// One side of a touching pair: a body and the index of its shape.
struct Side {
  BodyRecord* body = nullptr;
  int shape = -1;
  bool valid() const { return body != nullptr && shape >= 0 && shape < static_cast<int>(body->shapes.size()); }
};

// Single-shape objects carry their shape index; a rigid body's compound child carries it on
// the child shape.
Side sideOf(const btCollisionObject* obj, int childIndex);
Side sideOf(const btCollisionObjectWrapper* w);

struct SideKey {
  uint32_t index = 0;
  uint32_t generation = 0;
  int shape = 0;
  auto operator<=>(const SideKey&) const = default;
};

inline SideKey keyOf(const Side& s) { return {s.body->id.index, s.body->id.generation, s.shape}; }

using PairKey = std::pair<SideKey, SideKey>;

struct PairInfo {
  uint64_t userA = 0;
  uint64_t userB = 0;
  BodyId bodyA;
  BodyId bodyB;
  std::vector<ContactPoint> points;  // normals point from B toward A
};

using PairMap = std::map<PairKey, PairInfo>;

// The pair's entry, made on first sight with both sides' userData.
PairInfo& record(PairMap& map, const Side& a, const Side& b);

// Objects the solver had contact points for in this step.
using SolverContacts = std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>>;

}  // namespace sg::bullet
