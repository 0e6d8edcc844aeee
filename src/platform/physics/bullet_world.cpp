// The physics facade on Bullet: one btDiscreteDynamicsWorld for everything that collides, and a
// plain btCollisionWorld holding the trigger volumes, which are only ever queried.
//
// A static body is a set of fixed collision objects, one per shape. A dynamic or kinematic body
// is one btRigidBody whose shape is the compound of its enabled colliders, placed about the
// centre of mass; its triggers are separate objects that follow it.
//
// Each step: wheel inputs go into the raycast vehicles, Bullet steps once, fast continuous
// bodies are swept back to their first hit, contacts are read from the solver (and held while
// the colliders stay close), and trigger overlaps are found along the path each body moved in
// the step as well as where it ended, so a thin gate crossed between two steps still counts.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <utility>

#include "platform/math/math_util.h"
#include "platform/physics/bullet_vehicle.h"
#include "platform/physics/id_slots.h"
#include "platform/physics/physics_world.h"

namespace sg {
namespace {

using bullet::ClosestColliderRay;
using bullet::Vehicle;
using bullet::WheelRaycaster;

// Least mass of a dynamic or kinematic body, in the unit of BodyDesc::mass. It keeps the per-mass
// divisions in addWheel finite.
constexpr float kMinMass = 0.001f;
// Least half-extent, radius or suspension travel. A shape described with a zero size still gets a
// volume Bullet can collide with.
constexpr float kMinSize = 0.001f;
// A pair starts touching when the solver has a contact point between them nearer than this...
constexpr btScalar kContactSlop = 0.01f;
// The least closing-in along a hit's normal in one step for the continuous sweep to stop a body.
constexpr btScalar kSweepMinApproach = 0.02f;
// ...and stops when they are this far apart. Bullet's contact points come and go while a box
// rocks on an edge, and its distance queries round box edges off by a few centimetres; the gap
// keeps a resting contact from flickering.
constexpr btScalar kReleaseDistance = 0.05f;
// A body slower than these for two seconds goes to sleep (and stops exactly where it is).
constexpr btScalar kSleepLinear = 0.05f;
constexpr btScalar kSleepAngular = 0.05f;

btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Normalises on the way in, because Bullet's transforms expect unit rotations while callers may
// pass any four numbers.
btQuaternion toBt(const Quaternion& q) {
  btQuaternion r(q.x, q.y, q.z, q.w);
  const btScalar len2 = r.length2();
  // Written as a negated comparison so that a NaN length also lands here. A zero or unusable
  // quaternion becomes no rotation instead of a division by zero.
  if (!(len2 > 1e-12f) || !std::isfinite(len2)) return btQuaternion::getIdentity();
  return r / btSqrt(len2);
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A contact point on a static mesh gets the normal of the triangle's face rather than of an
// edge it shares with a neighbour. Whichever side is the mesh's triangle is adjusted; the other
// call returns at once.
bool smoothMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                     const btCollisionObjectWrapper* b, int partB, int indexB) {
  // The first call treats b as the mesh triangle and a as the other object, with b's part and
  // triangle index; the second swaps the roles. The indices must travel with their own wrapper,
  // since they look up that mesh's edge data.
  btAdjustInternalEdgeContacts(cp, b, a, partB, indexB);
  btAdjustInternalEdgeContacts(cp, a, b, partA, indexA);
  return false;
}

// A pure translation. Multiplying a body frame by offset(centerOfMass) gives the centre-of-mass
// frame, and offset(-centerOfMass) leads back.
btTransform offset(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

// One collider or trigger of a body, at the same index as in the description. Bullet keeps raw
// pointers from the object to the shape and from the shape to its mesh and edge map. Members are
// destroyed in reverse order, so the object goes first and the mesh last; keep the declarations in
// this order.
struct ShapeRecord {
  bool trigger = false;
  bool enabled = true;
  uint64_t userData = 0;
  // Pose in the body frame, not relative to the centre of mass; buildCompound and setCenterOfMass
  // apply that shift.
  btTransform local = btTransform::getIdentity();
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btTriangleInfoMap> edges;   // a static mesh's shared edges, for smooth sliding
  std::unique_ptr<btCollisionShape> shape;    // null when the description holds nothing to collide
  std::unique_ptr<btCollisionObject> object;  // static colliders and all triggers, while enabled
};

// Everything one body owns. Collision objects point back at this record through their user
// pointer, so it must stay at one address while they are in a world. The vehicle uses the
// raycaster and the rigid body, and the rigid body uses the compound, which uses the shapes:
// declared later means destroyed earlier, so each user goes before what it uses.
struct BodyRecord {
  BodyId id;
  BodyDesc::Type type = BodyDesc::Type::Dynamic;
  // The current state, which setKinematic can change at run time; type keeps what the body was
  // created as.
  bool kinematic = false;
  bool continuous = false;
  // Kept here while the body is kinematic, when Bullet itself holds a mass of zero, so that
  // switchKinematic can put it back.
  float mass = 0;
  float friction = 0;
  float restitution = 0;
  // Local inertia worked out in createBody and restored together with the mass.
  btVector3 inertia{0, 0, 0};
  btVector3 centerOfMass{0, 0, 0};  // in the body frame
  // The body frame of a static body, which has no btRigidBody to hold it. For other bodies frameOf
  // reads the rigid body and this stays unused.
  btTransform staticPose = btTransform::getIdentity();
  std::vector<ShapeRecord> shapes;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<Vehicle> vehicle;
  std::vector<WheelId> wheels;                         // in the vehicle's wheel order
  btTransform stepStart = btTransform::getIdentity();  // centre-of-mass frame when the step began
  btScalar sweepThreshold = 0;                         // motion per step above which a continuous body is swept
  btScalar reach = 0;                                  // farthest collider point from the centre of mass
};

// A wheel's description after addWheel has bounded its values, and the inputs set by the game. The
// inputs wait here until the next step copies them into Bullet's wheel.
struct WheelRecord {
  BodyRecord* body = nullptr;  // wheels die with their body
  int index = 0;
  WheelDesc desc;
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;
  // User data of the collider the wheel's ray last struck, refreshed by step; 0 when there was
  // none.
  uint64_t groundUserData = 0;
};

// True for a body the solver moves. One created as kinematic counts too once setKinematic(false)
// has been called, since the flag decides and not the type.
bool isMoving(const BodyRecord& b) { return b.type != BodyDesc::Type::Static && !b.kinematic; }

// One side of a touching pair: a body and the index of its shape.
struct Side {
  BodyRecord* body = nullptr;
  int shape = -1;
  // A side can name a body without a known shape (index -1). Check this before using the shape as
  // an index or passing the side to record.
  bool valid() const { return body != nullptr && shape >= 0 && shape < static_cast<int>(body->shapes.size()); }
};

// Single-shape objects carry their shape index; a rigid body's compound child carries it on
// the child shape.
Side sideOf(const btCollisionObject* obj, int childIndex) {
  auto* body = static_cast<BodyRecord*>(obj->getUserPointer());
  // An object without a record is none of this world's bodies and gives an invalid side.
  if (body == nullptr) return {};
  int shape = obj->getUserIndex2();
  // Rigid bodies have user index 2 set to -1, so their shape is looked up through the compound
  // child. The child number is not the shape index: with a trigger at shape 0 and a box at shape
  // 1, the box is child 0 and its user index says 1.
  if (shape < 0 && body->compound && childIndex >= 0 && childIndex < body->compound->getNumChildShapes()) {
    shape = body->compound->getChildShape(childIndex)->getUserIndex();
  }
  return {body, shape};
}

// The same lookup for contact callbacks. There the wrapper already holds the compound child being
// tested, so its shape's user index answers without a child number.
Side sideOf(const btCollisionObjectWrapper* w) {
  const btCollisionObject* obj = w->getCollisionObject();
  auto* body = static_cast<BodyRecord*>(obj->getUserPointer());
  if (body == nullptr) return {};
  const int shape = obj->getUserIndex2();
  return {body, shape >= 0 ? shape : w->getCollisionShape()->getUserIndex()};
}

// Identifies a collider across steps without a pointer. The generation tells a new body from a
// destroyed one that used the same slot, so a pair with the old body ends instead of passing to
// the new one.
struct SideKey {
  uint32_t index = 0;
  uint32_t generation = 0;
  int shape = 0;
  // Compares index, then generation, then shape, in declaration order. readContacts and
  // sweepContinuous rely on this one ordering to choose which side of a pair comes first.
  auto operator<=>(const SideKey&) const = default;
};

// Needs a side whose body is not null.
SideKey keyOf(const Side& s) { return {s.body->id.index, s.body->id.generation, s.shape}; }

using PairKey = std::pair<SideKey, SideKey>;

// What an event has to tell about a pair. User data and ids are copied in, because the end event
// may be sent after one of the bodies has been destroyed.
struct PairInfo {
  uint64_t userA = 0;
  uint64_t userB = 0;
  BodyId bodyA;
  BodyId bodyB;
  std::vector<ContactPoint> points;  // normals point from B toward A
};

using PairMap = std::map<PairKey, PairInfo>;

// Finds or creates the pair's entry, so several contact points of the same two colliders gather
// under one key. Both sides must be valid, and the caller decides their order: the first side is
// the one the normals point to.
PairInfo& record(PairMap& map, const Side& a, const Side& b) {
  auto [it, fresh] = map.try_emplace({keyOf(a), keyOf(b)});
  // The ids and user data are filled in once, when the key is new; later calls return the entry
  // with the points already collected.
  if (fresh) {
    it->second.userA = a.body->shapes[a.shape].userData;
    it->second.userB = b.body->shapes[b.shape].userData;
    it->second.bodyA = a.body->id;
    it->second.bodyB = b.body->id;
  }
  return it->second;
}

// Builds the Bullet shape for a description, or returns null when there is nothing to collide. For
// a triangle mesh the caller also receives the triangle data through mesh and must keep it as long
// as the shape.
std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& d, bool onStaticBody,
                                            std::unique_ptr<btTriangleMesh>& mesh) {
  // Turns any number into a usable size: -2 becomes 2, while 0, NaN and infinity become kMinSize.
  auto size = [](float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinSize) : kMinSize; };
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      return std::make_unique<btBoxShape>(
          btVector3(size(d.halfExtents.x), size(d.halfExtents.y), size(d.halfExtents.z)));
    case ShapeDesc::Kind::Sphere:
      return std::make_unique<btSphereShape>(size(d.radius));
    case ShapeDesc::Kind::Capsule: {
      const float r = size(d.radius);
      // Bullet wants the distance between the two end spheres' centres, whereas the description
      // gives the whole height. Height 2 with radius 0.5 gives 1; a height below twice the radius
      // gives 0, which is a sphere.
      return std::make_unique<btCapsuleShape>(r, std::max(0.0f, size(d.height) - 2 * r));
    }
    case ShapeDesc::Kind::Mesh: {
      // A body that can move gets the convex hull of the vertices and the indices are ignored. The
      // sweeps cast a rigid body's child shapes to btConvexShape, so a concave shape must not get
      // in here.
      if (!onStaticBody) {
        if (d.vertices.empty()) return nullptr;
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box update for each point; the one recalculation
        // after the loop does it for all of them.
        for (const Vector3& v : d.vertices) hull->addPoint(toBt(v), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
      }
      mesh = std::make_unique<btTriangleMesh>();
      // Stops before an incomplete last triple: with 7 indices the loop takes triangles at 0 and 3
      // and leaves the seventh index alone.
      for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        const uint32_t a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
        // A triangle that names a vertex outside the list is dropped and the rest of the mesh is
        // kept.
        if (a >= d.vertices.size() || b >= d.vertices.size() || c >= d.vertices.size()) continue;
        mesh->addTriangle(toBt(d.vertices[a]), toBt(d.vertices[b]), toBt(d.vertices[c]));
      }
      // Without triangles there is no tree to build. Both results are cleared so that the collider
      // counts as empty.
      if (mesh->getNumTriangles() == 0) {
        mesh.reset();
        return nullptr;
      }
      // The tree shape refers to the triangle data rather than copying it, which is why the mesh
      // is handed to the ShapeRecord. The flag asks for compressed bounding boxes.
      return std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    }
  }
  return nullptr;
}

// Query callbacks. Each skips the objects of one body (`self`, a BodyRecord).

// What one body's shapes touch, nearer than maxDistance; points and normals are taken from the
// touched side toward self.
struct TouchQuery : btCollisionWorld::ContactResultCallback {
  struct Touch {
    Side mine;
    Side theirs;
    ContactPoint point;
  };
  TouchQuery(const void* self, btScalar maxDistance) : self_(self), maxDistance_(maxDistance) {
    // Without this Bullet would not report pairs that are separated by a gap, and the
    // kReleaseDistance test in readContacts depends on seeing those.
    m_closestDistanceThreshold = maxDistance;
  }
  // Runs before the costly shape test: leaves out the asking body's own objects, its triggers
  // included, and objects that carry no record.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return ContactResultCallback::needsCollision(proxy) && obj->getUserPointer() != nullptr &&
           obj->getUserPointer() != self_;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // The bound is applied again to each point. With maxDistance 0 only points that touch or
    // overlap are kept.
    if (cp.getDistance() > maxDistance_) return 0;
    const Side s0 = sideOf(w0), s1 = sideOf(w1);
    const Vector3 at = fromBt((cp.m_positionWorldOnA + cp.m_positionWorldOnB) * 0.5f);
    // Bullet's normal lies on the second object and points toward the first. When self is the
    // second object it is negated below, so the stored normal points toward self in either case.
    const Vector3 toward0 = fromBt(cp.m_normalWorldOnB);
    if (s0.body == self_)
      found.push_back({s0, s1, {at, toward0}});
    else if (s1.body == self_)
      found.push_back({s1, s0, {at, -toward0}});
    return 0;
  }
  std::vector<Touch> found;

 private:
  const void* self_;
  btScalar maxDistance_;
};

// Collects what a convex shape passes between two poses. One collider may appear more than once;
// the pair map merges such repeats.
struct SweepAllHits : btCollisionWorld::ConvexResultCallback {
  explicit SweepAllHits(const void* self) : self_(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return ConvexResultCallback::needsCollision(proxy) && obj->getUserPointer() != nullptr &&
           obj->getUserPointer() != self_;
  }
  // Keeps m_closestHitFraction at 1 so every object along the path is reported.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    // For a hit on a compound, Bullet reports the child number in the triangle index field. For a
    // mesh the field holds a real triangle, but sideOf then takes the object's own shape index and
    // ignores it.
    hits.push_back(sideOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1));
    return m_closestHitFraction;
  }
  std::vector<Side> hits;

 private:
  const void* self_;
};

// Objects the solver had contact points for in this step.
using SolverContacts = std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>>;

// First collider in a continuous body's path, not counting what the solver already holds it
// against this step.
struct SweepFirstHit : btCollisionWorld::ClosestConvexResultCallback {
  // Keeps a reference to held, so the list must outlive the query; step holds it for the whole
  // pass.
  SweepFirstHit(const btCollisionObject* self, const SolverContacts& held, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self_(self), held_(held) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Objects without contact response, such as triggers, must not stop a body. The sweep would
    // also meet the body's own rigid body at its start, hence the comparison with self.
    if (!ClosestConvexResultCallback::needsCollision(proxy) || obj == self_ || !obj->hasContactResponse()) return false;
    // The solver already answers for these pairs, and stopping the body at them would hold a car
    // to the road it rests on. Bullet may list the pair in either order, so both are compared.
    for (const auto& [a, b] : held_) {
      if ((a == self_ && b == obj) || (b == self_ && a == obj)) return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Only what the body runs into stops it. A surface it closes in on by less than a couple of
    // centimetres in the step (the road under a car that slides and turns on it) is the solver's
    // business, not an obstacle to tunnel through.
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // With an upward normal and a motion of (0, -0.01, 0.5), the body closes in by 0.01, less than
    // 0.02, and the hit is passed over. Returning the old fraction leaves the search open for a
    // real obstacle further along.
    if (-normal.dot(m_convexToWorld - m_convexFromWorld) < kSweepMinApproach) return m_closestHitFraction;
    // Remembers which child of a compound was struck, because the base class stores the object but
    // not the child.
    hitChild = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  int hitChild = -1;

 private:
  const btCollisionObject* self_;
  const SolverContacts& held_;
};

// Exact ray against an oriented box: the slab test in the box's own frame. `fraction` is along
// from -> to; a ray that starts inside the box does not see it, as with every other collider.
bool rayBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
  // In the box's frame its faces lie square to the axes. The ray is inside the box where it is
  // between both faces on all three axes at once, so the latest entry and the earliest exit
  // decide. For half-extent 1 and a ray from z = -5 to z = 5, entry is (-1 + 5) / 10 = 0.4 and
  // exit 0.6.
  const btTransform inv = box.inverse();
  const btVector3 a = inv(from);
  const btVector3 d = inv(to) - a;
  btScalar enter = 0;
  btScalar leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    // Parallel to these two faces: the ray either misses outright or this axis sets no limit.
    // Dividing by a component this small would give useless fractions.
    if (std::fabs(d[i]) < SIMD_EPSILON) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - a[i]) / d[i];
    btScalar t1 = (half[i] - a[i]) / d[i];
    btScalar s = -1;  // entering through the face on the negative side
    // Running toward the negative side, the ray meets the positive face first, so the two
    // crossings and the side of the normal are exchanged.
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    // Strictly greater, with enter starting at 0: a ray that starts inside has no positive entry
    // on any axis, leaves axis at -1 and is turned away after the loop.
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    // leave starts at 1, the end of the ray, so a box that begins beyond the end has enter above
    // leave and is rejected.
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;  // starts inside
  btVector3 n(0, 0, 0);
  n[axis] = side;
  fraction = enter;
  // Only the rotation applies to a direction; the box's position must stay out of it.
  normal = box.getBasis() * n;
  return true;
}

// The game's ray queries: Bullet's broadphase finds the candidates; boxes (all of a level's
// road, walls and gates) are hit exactly by the slab test, other shapes by Bullet's own ray test.
// The GJK ray test Bullet would use for a box costs as much as a physics step's worth of wheels.
class QueryRay : public btBroadphaseRayCallback {
 public:
  // Prepares the values the broadphase uses for its ray against bounding box test. The direction
  // is normalised, so limits along the ray are in world length, while fraction runs from 0 to 1.
  QueryRay(const btVector3& from, const btVector3& to, const void* skip)
      : from_(from), to_(to), filter_(from, to, skip) {
    const btVector3 dir = (to - from).normalized();
    // A zero component has no inverse; a very large number stands in for it, as in Bullet's own
    // ray callbacks.
    m_rayDirectionInverse =
        btVector3(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0], dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                  dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
    m_signs[0] = m_rayDirectionInverse[0] < 0;
    m_signs[1] = m_rayDirectionInverse[1] < 0;
    m_signs[2] = m_rayDirectionInverse[2] < 0;
    length_ = (to - from).length();
    m_lambda_max = length_;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // A hit at the very start cannot be beaten, so the remaining candidates are passed over.
    if (m_lambda_max == 0) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // Applied once for the whole object, before its shapes are tested; this is where the skipped
    // body drops out.
    if (!filter_.needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& frame = obj->getWorldTransform();
    // Children are tested one at a time so that boxes inside a car's compound also take the exact
    // path. The child number goes along for sideOf.
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        test(obj, compound->getChildShape(i), frame * compound->getChildTransform(i), i);
    } else {
      test(obj, shape, frame, -1);
    }
    // Shortens the ray to the nearest hit so the broadphase can pass over objects behind it. A 100
    // m ray with a hit at 0.25 searches on over 25 m.
    m_lambda_max = fraction * length_;
    return true;
  }

  btScalar fraction = 1;
  bool hit = false;
  const btCollisionObject* object = nullptr;
  int childIndex = -1;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};

 private:
  void test(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& frame, int child) {
    btScalar f = 1;
    btVector3 n;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      // Bullet stores a box shrunk by its collision margin; the extents with margin are the size
      // that was asked for.
      const auto* box = static_cast<const btBoxShape*>(shape);
      if (!rayBox(frame, box->getHalfExtentsWithMargin(), from_, to_, f, n)) return;
    } else {
      // A fresh callback for each shape gives that shape's own nearest hit, which is compared with
      // the best so far below. The body filter has already been applied, so no body is passed to
      // skip.
      ClosestColliderRay one(from_, to_, nullptr);
      const btTransform a(btQuaternion::getIdentity(), from_);
      const btTransform b(btQuaternion::getIdentity(), to_);
      btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(obj), shape, frame, one);
      if (!one.hasHit()) return;
      f = one.m_closestHitFraction;
      n = one.normal;
      // A child number supplied by the compound loop takes precedence; the callback's is used only
      // for an object tested as a whole.
      if (one.childIndex >= 0 && child < 0) child = one.childIndex;
    }
    // The hit flag lets a first hit at exactly fraction 1 through, at the far end of the ray.
    // Between equal fractions the earlier one stays.
    if (f >= fraction && hit) return;
    hit = true;
    fraction = f;
    normal = n;
    object = obj;
    childIndex = child;
    point.setInterpolate3(from_, to_, f);
  }

  btVector3 from_;
  btVector3 to_;
  ClosestColliderRay filter_;
  btScalar length_ = 0;
};

// Keeps the records of bodies and wheels and mirrors them into two Bullet worlds, colliders in one
// and triggers in the other. Calls between steps change the records and Bullet's objects at once,
// except wheel inputs, which step passes on. Events compare the touching pairs after this step
// with those kept from the one before, so they describe changes and not states.
class BulletPhysicsWorld final : public PhysicsWorld {
 public:
  BulletPhysicsWorld();
  ~BulletPhysicsWorld() override;

  BodyId createBody(const BodyDesc& desc) override;
  void destroyBody(BodyId body) override;
  bool isAlive(BodyId body) const override { return bodies_.find(body) != nullptr; }
  Vector3 position(BodyId body) const override;
  Quaternion rotation(BodyId body) const override;
  void setPosition(BodyId body, const Vector3& position) override;
  void setRotation(BodyId body, const Quaternion& rotation) override;
  Vector3 velocity(BodyId body) const override;
  void setVelocity(BodyId body, const Vector3& velocity) override;
  Vector3 angularVelocity(BodyId body) const override;
  void setAngularVelocity(BodyId body, const Vector3& radiansPerSecond) override;
  Vector3 centerOfMass(BodyId body) const override;
  void setCenterOfMass(BodyId body, const Vector3& localPoint) override;
  bool isKinematic(BodyId body) const override;
  void setKinematic(BodyId body, bool kinematic) override;
  float mass(BodyId body) const override;
  void addForce(BodyId body, const Vector3& force) override;
  void addForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) override;
  void addVelocityChange(BodyId body, const Vector3& deltaVelocity) override;
  void setShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) override;
  bool isShapeEnabled(BodyId body, std::size_t shapeIndex) const override;

  WheelId addWheel(BodyId body, const WheelDesc& desc) override;
  bool isAlive(WheelId wheel) const override { return wheels_.find(wheel) != nullptr; }
  void setMotorTorque(WheelId wheel, float torque) override;
  void setBrakeTorque(WheelId wheel, float torque) override;
  void setSteerAngle(WheelId wheel, float degrees) override;
  float motorTorque(WheelId wheel) const override;
  float brakeTorque(WheelId wheel) const override;
  float steerAngle(WheelId wheel) const override;
  bool isGrounded(WheelId wheel) const override;
  std::optional<WheelHit> groundHit(WheelId wheel) const override;
  void wheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const override;
  float radius(WheelId wheel) const override;
  float suspensionDistance(WheelId wheel) const override;

  std::optional<RayHit> raycast(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore,
                                bool hitTriggers) const override;

  void step(float dt) override;
  const std::vector<PhysicsEvent>& events() const override { return events_; }
  Vector3 gravity() const override { return fromBt(gravity_); }
  void setGravity(const Vector3& gravity) override;

 private:
  // Finds a body the solver moves; gives null for an unknown id and for static or kinematic
  // bodies.
  BodyRecord* moving(BodyId id) const;
  btTransform frameOf(const BodyRecord& b) const;
  // Moves a body to a new body frame without giving it velocity, and brings its separate objects
  // along.
  void place(BodyRecord& b, const btTransform& frame);
  void followBody(BodyRecord& b);
  void wake(BodyRecord& b);
  void addShapeObject(BodyRecord& b, std::size_t i);
  void removeShapeObject(BodyRecord& b, std::size_t i);
  std::unique_ptr<btCompoundShape> buildCompound(const BodyRecord& b) const;
  void measure(BodyRecord& b);
  void reinsert(BodyRecord& b);
  void switchKinematic(BodyRecord& b, bool kinematic);
  void sweepContinuous(BodyRecord& b, const SolverContacts& held, PairMap& contacts);
  void readContacts(PairMap& contacts, SolverContacts& held) const;
  btCollisionObject* objectOf(const BodyRecord& b, int shape) const;
  void readTriggers(PairMap& triggers) const;
  void emitChanges(const PairMap& before, const PairMap& now, PhysicsEvent::Kind begin, PhysicsEvent::Kind end);

  // Bullet's worlds hold raw pointers to these parts, so each world is declared after what it uses
  // and is destroyed before it. The record slots below are destroyed earlier still, which is why
  // the destructor takes the bodies out of the worlds first.
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btCollisionDispatcher> triggerDispatcher_;
  std::unique_ptr<btDbvtBroadphase> triggerBroadphase_;
  std::unique_ptr<btCollisionWorld> triggerWorld_;
  IdSlots<BodyId, BodyRecord> bodies_;
  IdSlots<WheelId, WheelRecord> wheels_;
  // The pairs touching at the end of the last step. They feed the next step's comparison and the
  // release test in readContacts.
  PairMap contacts_;
  PairMap triggerPairs_;
  std::vector<PhysicsEvent> events_;
  btVector3 gravity_{0, -9.81f, 0};
  int triggerCount_ = 0;  // enabled triggers in the trigger world
};

BulletPhysicsWorld::BulletPhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())),
      triggerDispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      triggerBroadphase_(std::make_unique<btDbvtBroadphase>()),
      triggerWorld_(
          std::make_unique<btCollisionWorld>(triggerDispatcher_.get(), triggerBroadphase_.get(), config_.get())) {
  // New bodies take over the world's gravity, so this must agree with gravity_ before the first
  // body is added.
  world_->setGravity(gravity_);
  // Bullet asks this (one process-wide hook) for every new contact point with a static mesh.
  gContactAddedCallback = &smoothMeshEdges;
}

BulletPhysicsWorld::~BulletPhysicsWorld() {
  // The ids are gathered first because destroyBody removes entries from the slots being walked.
  // Destroying through it also unhooks the objects from both worlds while those still exist.
  std::vector<BodyId> ids;
  bodies_.forEach([&](BodyId id, BodyRecord&) { ids.push_back(id); });
  for (BodyId id : ids) destroyBody(id);
}

// The velocity and force functions look bodies up through this, so on a kinematic or static body
// the setters do nothing and the getters give zero.
BodyRecord* BulletPhysicsWorld::moving(BodyId id) const {
  BodyRecord* b = bodies_.find(id);
  return b != nullptr && isMoving(*b) ? b : nullptr;
}

btTransform BulletPhysicsWorld::frameOf(const BodyRecord& b) const {
  if (!b.rigid) return b.staticPose;
  // Bullet's transform sits at the centre of mass. With the centre at (0, -0.5, 0) and an
  // unrotated body at height 2, the rigid body is at 1.5, and the shift by +0.5 gives 2 again.
  return b.rigid->getWorldTransform() * offset(-b.centerOfMass);
}

void BulletPhysicsWorld::wake(BodyRecord& b) {
  // The flag forces the change of state. Kinematic bodies are left out, as reinsert already keeps
  // them from sleeping.
  if (b.rigid && isMoving(b)) b.rigid->activate(true);
}

// Triggers (and a static body's colliders) are separate objects placed from the body frame.
void BulletPhysicsWorld::followBody(BodyRecord& b) {
  const btTransform frame = frameOf(b);
  for (ShapeRecord& s : b.shapes) {
    // A rigid body's solid colliders have no object of their own, since they are part of its
    // compound; disabled and empty shapes have none either.
    if (!s.object) continue;
    s.object->setWorldTransform(frame * s.local);
    // Each object's bounding box must be refreshed in the world that holds it, or queries would go
    // on finding it at its old place.
    if (s.trigger)
      triggerWorld_->updateSingleAabb(s.object.get());
    else
      world_->updateSingleAabb(s.object.get());
  }
}

void BulletPhysicsWorld::place(BodyRecord& b, const btTransform& frame) {
  if (!b.rigid) {
    b.staticPose = frame;
  } else {
    // Callers give the body frame, but Bullet needs the centre-of-mass frame; this is the inverse
    // of frameOf.
    const btTransform centre = frame * offset(b.centerOfMass);
    // A jump to somewhere else leaves the ground the held wheel pushes were for; turning in
    // place (the car's steering at rest) keeps them, or its springs would never hold it up.
    const bool leavesGround = (centre.getOrigin() - b.rigid->getWorldTransform().getOrigin()).length() > 0.05f;
    b.rigid->setWorldTransform(centre);
    // Also the transform a kinematic body's velocity is measured from: a teleport is no motion.
    b.rigid->setInterpolationWorldTransform(centre);
    // The world-space inertia depends on the orientation just set, and the next force or contact
    // would otherwise use the old one.
    b.rigid->updateInertiaTensor();
    world_->updateSingleAabb(b.rigid.get());
    if (b.vehicle && leavesGround) b.vehicle->dropHeldPushes();
    wake(b);
  }
  followBody(b);
}

// Creates the separate collision object of a trigger or of a static body's collider. The rigid
// body's own colliders must not come here, or they would collide twice.
void BulletPhysicsWorld::addShapeObject(BodyRecord& b, std::size_t i) {
  ShapeRecord& s = b.shapes[i];
  // An empty shape, one already in a world and a disabled one are left alone, so repeated calls
  // add nothing.
  if (!s.shape || s.object || !s.enabled) return;
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setWorldTransform(frameOf(b) * s.local);
  s.object->setUserPointer(&b);
  s.object->setUserIndex(static_cast<int>(b.id.index));
  // This index is how sideOf tells which shape a hit belongs to; the user pointer above gives the
  // body.
  s.object->setUserIndex2(static_cast<int>(i));
  s.object->setFriction(b.friction);
  s.object->setRestitution(b.restitution);
  if (s.trigger) {
    s.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    triggerWorld_->addCollisionObject(s.object.get());
    ++triggerCount_;
  } else {
    // The material flag makes Bullet call smoothMeshEdges for this object's contact points. It is
    // set only where an edge map exists for that call to use.
    s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (s.edges ? btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK : 0));
    // Static objects collide with all groups but their own, so the parts of a level are not tested
    // against each other.
    world_->addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    s.object->setActivationState(ISLAND_SLEEPING);  // as Bullet keeps static bodies
  }
}

// Takes the object out of its world before freeing it, since the world keeps a bare pointer. The
// shape stays, so addShapeObject can bring the collider back later.
void BulletPhysicsWorld::removeShapeObject(BodyRecord& b, std::size_t i) {
  ShapeRecord& s = b.shapes[i];
  if (!s.object) return;
  if (s.trigger) {
    triggerWorld_->removeCollisionObject(s.object.get());
    --triggerCount_;
  } else {
    world_->removeCollisionObject(s.object.get());
  }
  s.object.reset();
}

// Gathers the enabled solid colliders into one shape. The children are borrowed from the records,
// and their numbers shift whenever a collider is disabled, so code must go through the user index
// to reach a record.
std::unique_ptr<btCompoundShape> BulletPhysicsWorld::buildCompound(const BodyRecord& b) const {
  auto compound = std::make_unique<btCompoundShape>();
  for (const ShapeRecord& s : b.shapes) {
    if (s.trigger || !s.enabled || !s.shape) continue;
    // Child poses are relative to the centre of mass, the origin of a Bullet rigid body. A
    // collider at height 1 with the centre at 0.25 is placed at 0.75.
    compound->addChildShape(offset(-b.centerOfMass) * s.local, s.shape.get());
  }
  return compound;
}

// Sizes used for continuous sweeps: a body moving less than half its thinnest half-extent per
// step cannot skip anything it would not already overlap.
void BulletPhysicsWorld::measure(BodyRecord& b) {
  b.sweepThreshold = 0;
  b.reach = 0;
  // Without colliders both sizes stay 0; sweepContinuous returns for such a body before it uses
  // them.
  if (!b.compound || b.compound->getNumChildShapes() == 0) return;
  btVector3 lo, hi;
  b.compound->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  // With half-extents of 1, 0.4 and 2 the threshold is 0.2 per step.
  b.sweepThreshold = 0.5f * half[half.minAxis()];
  // An upper bound: the distance to the middle of the bounding box plus half its diagonal. Times
  // the turn in radians, it bounds how far rotation alone carries a point of the body.
  b.reach = ((hi + lo) * 0.5f).length() + half.length();
}

// Bullet wants a body out of the world while its shape, mass or kinematic flag changes.
void BulletPhysicsWorld::reinsert(BodyRecord& b) {
  // Adding the body again also lets Bullet choose its collision group from its present flags,
  // which differs between dynamic and kinematic bodies.
  world_->addRigidBody(b.rigid.get());
  if (b.kinematic) {
    b.rigid->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Forced, because the plain setter does not leave DISABLE_DEACTIVATION, the state a kinematic
    // body had.
    b.rigid->forceActivationState(ACTIVE_TAG);
    b.rigid->setDeactivationTime(0);
    // Bullet stores gravity as a force, acceleration times mass, so it has to be set again once
    // the mass is back.
    b.rigid->setGravity(gravity_);
  }
}

void BulletPhysicsWorld::switchKinematic(BodyRecord& b, bool kinematic) {
  // A static body has no rigid body to switch, and asking for the present state must not wipe the
  // velocity.
  if (b.type == BodyDesc::Type::Static || b.kinematic == kinematic) return;
  btRigidBody& r = *b.rigid;
  world_->removeRigidBody(&r);
  b.kinematic = kinematic;
  // Neither direction carries motion over: a body released from kinematic starts at rest, and
  // forces gathered so far are dropped.
  r.setLinearVelocity(btVector3(0, 0, 0));
  r.setAngularVelocity(btVector3(0, 0, 0));
  r.clearForces();
  if (kinematic) {
    // Zero mass makes the body immovable for the solver. The real mass and inertia stay in the
    // record for the way back.
    r.setMassProps(0, btVector3(0, 0, 0));
    r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    r.setMassProps(b.mass, b.inertia);
  }
  r.updateInertiaTensor();
  // Bullet measures a kinematic body's velocity from this transform. Starting it at the present
  // pose keeps earlier movement from showing up as speed.
  r.setInterpolationWorldTransform(r.getWorldTransform());
  r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  if (b.vehicle) b.vehicle->dropHeldPushes();
  reinsert(b);
}

// Builds the shapes first, then registers the record, then creates the Bullet objects that refer
// to it. Unusable numbers in the description are replaced rather than refused, so an id is
// returned in any case.
BodyId BulletPhysicsWorld::createBody(const BodyDesc& desc) {
  auto owned = std::make_unique<BodyRecord>();
  BodyRecord& b = *owned;
  const bool isStatic = desc.type == BodyDesc::Type::Static;
  b.type = desc.type;
  // A static body does not move, so there is no motion to sweep.
  b.continuous = desc.continuous && !isStatic;
  b.friction = std::isfinite(desc.friction) ? std::max(0.0f, desc.friction) : 0.0f;
  b.restitution = std::isfinite(desc.restitution) ? clamp01(desc.restitution) : 0.0f;
  // One record for each described shape, including those that turn out empty, so that a shape
  // index means the same to the caller and in here.
  b.shapes.resize(desc.shapes.size());
  for (std::size_t i = 0; i < desc.shapes.size(); ++i) {
    const ShapeDesc& d = desc.shapes[i];
    ShapeRecord& s = b.shapes[i];
    s.trigger = d.isTrigger;
    s.userData = d.userData;
    s.local = btTransform(toBt(d.localRotation), finite(d.localPosition) ? toBt(d.localPosition) : btVector3(0, 0, 0));
    s.shape = makeShape(d, isStatic, s.mesh);
    if (s.mesh && s.shape) {
      // Without it a body sliding over the mesh catches on the edges between its triangles as
      // if they were steps (a road laid out of triangles would brake and lift a car).
      s.edges = std::make_unique<btTriangleInfoMap>();
      // Finds the neighbours of each triangle and attaches the map to the shape; smoothMeshEdges
      // reads it at contact time.
      btGenerateInternalEdgeInfo(static_cast<btBvhTriangleMeshShape*>(s.shape.get()), s.edges.get());
    }
    if (s.shape) s.shape->setUserIndex(static_cast<int>(i));
  }
  // The id is needed below for the objects' user index. The reference b stays good because the
  // slots take over the pointer to the record, not a copy of it.
  b.id = bodies_.insert(std::move(owned));

  const btTransform frame(toBt(desc.rotation), finite(desc.position) ? toBt(desc.position) : btVector3(0, 0, 0));
  if (isStatic) {
    b.staticPose = frame;
  } else {
    // A NaN fails the comparison and also gets the least mass.
    b.mass = desc.mass >= kMinMass ? desc.mass : kMinMass;
    b.compound = buildCompound(b);
    if (b.compound->getNumChildShapes() > 0) {
      b.compound->calculateLocalInertia(b.mass, b.inertia);
    } else {
      // With no collider there is no shape to compute inertia from, and zero would stop the body
      // from turning. A 1000 kg body gets 100 about each axis.
      b.inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
    }
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), b.inertia);
    // The centre of mass is still at the body's origin here, so the two frames agree;
    // setCenterOfMass separates them later.
    info.m_startWorldTransform = frame;
    info.m_friction = b.friction;
    info.m_restitution = b.restitution;
    info.m_linearDamping = std::isfinite(desc.linearDamping) ? clamp01(desc.linearDamping) : 0.0f;
    info.m_angularDamping = std::isfinite(desc.angularDamping) ? clamp01(desc.angularDamping) : 0.0f;
    // Together with the angular threshold below, these decide when Bullet may put a resting body
    // to sleep.
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex(static_cast<int>(b.id.index));
    // Marks a compound: sideOf must ask the child shape which collider was hit.
    b.rigid->setUserIndex2(-1);
    reinsert(b);
    measure(b);
    // The body is built as dynamic and then switched, so the record holds its mass and inertia
    // should it be released later.
    if (desc.type == BodyDesc::Type::Kinematic) switchKinematic(b, true);
    b.stepStart = b.rigid->getWorldTransform();
  }
  for (std::size_t i = 0; i < b.shapes.size(); ++i) {
    // Solid colliders of a rigid body are already in its compound and get no object here.
    if (isStatic || b.shapes[i].trigger) addShapeObject(b, i);
  }
  return b.id;
}

void BulletPhysicsWorld::destroyBody(BodyId body) {
  // From here on lookups by this id fail, while the local pointer keeps the record alive until
  // both worlds have let go of its objects.
  std::unique_ptr<BodyRecord> owned = bodies_.remove(body);
  if (!owned) return;
  BodyRecord& b = *owned;
  for (WheelId w : b.wheels) wheels_.remove(w);
  // The vehicle is an action the world calls each step, so it must be taken out before the record
  // that owns it is freed.
  if (b.vehicle) world_->removeAction(b.vehicle.get());
  for (std::size_t i = 0; i < b.shapes.size(); ++i) removeShapeObject(b, i);
  if (b.rigid) world_->removeRigidBody(b.rigid.get());
  // Pairs it was part of end in the next step's events.
}

Vector3 BulletPhysicsWorld::position(BodyId body) const {
  const BodyRecord* b = bodies_.find(body);
  // The body's own origin as the caller set it, not the centre of mass.
  return b ? fromBt(frameOf(*b).getOrigin()) : Vector3{};
}

Quaternion BulletPhysicsWorld::rotation(BodyId body) const {
  const BodyRecord* b = bodies_.find(body);
  return b ? fromBt(frameOf(*b).getRotation()) : Quaternion{};
}

void BulletPhysicsWorld::setPosition(BodyId body, const Vector3& position) {
  BodyRecord* b = bodies_.find(body);
  if (b == nullptr || !finite(position)) return;
  btTransform frame = frameOf(*b);
  // Replaces the origin and keeps the rotation; setRotation does the opposite. Both turn about the
  // body's origin rather than its centre of mass.
  frame.setOrigin(toBt(position));
  place(*b, frame);
}

void BulletPhysicsWorld::setRotation(BodyId body, const Quaternion& rotation) {
  BodyRecord* b = bodies_.find(body);
  if (b == nullptr || !finite(rotation)) return;
  btTransform frame = frameOf(*b);
  frame.setRotation(toBt(rotation));
  place(*b, frame);
}

Vector3 BulletPhysicsWorld::velocity(BodyId body) const {
  const BodyRecord* b = moving(body);
  return b ? fromBt(b->rigid->getLinearVelocity()) : Vector3{};
}

void BulletPhysicsWorld::setVelocity(BodyId body, const Vector3& velocity) {
  BodyRecord* b = moving(body);
  if (b == nullptr || !finite(velocity)) return;
  b->rigid->setLinearVelocity(toBt(velocity));
  wake(*b);
}

Vector3 BulletPhysicsWorld::angularVelocity(BodyId body) const {
  const BodyRecord* b = moving(body);
  return b ? fromBt(b->rigid->getAngularVelocity()) : Vector3{};
}

void BulletPhysicsWorld::setAngularVelocity(BodyId body, const Vector3& radiansPerSecond) {
  BodyRecord* b = moving(body);
  if (b == nullptr || !finite(radiansPerSecond)) return;
  b->rigid->setAngularVelocity(toBt(radiansPerSecond));
  wake(*b);
}

Vector3 BulletPhysicsWorld::centerOfMass(BodyId body) const {
  const BodyRecord* b = bodies_.find(body);
  return b ? fromBt(b->centerOfMass) : Vector3{};
}

void BulletPhysicsWorld::setCenterOfMass(BodyId body, const Vector3& localPoint) {
  BodyRecord* b = bodies_.find(body);
  if (b == nullptr || !b->rigid || !finite(localPoint)) return;
  // Read with the old centre of mass, because frameOf depends on it. Placing the body at this
  // frame afterwards keeps its colliders where they are in the world while the centre moves.
  const btTransform frame = frameOf(*b);
  b->centerOfMass = toBt(localPoint);
  for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
    const int shape = b->compound->getChildShape(i)->getUserIndex();
    // Child numbers are not shape indices, hence the lookup above. Each child moves by the
    // opposite of the centre's shift.
    b->compound->updateChildTransform(i, offset(-b->centerOfMass) * b->shapes[shape].local, true);
  }
  if (b->vehicle) {
    for (WheelId w : b->wheels) {
      const WheelRecord* r = wheels_.find(w);
      // Bullet's wheel mounts are relative to the centre of mass as well. The description keeps
      // the body-frame position, so repeated changes do not add up.
      b->vehicle->getWheelInfo(r->index).m_chassisConnectionPointCS = toBt(r->desc.localPosition) - b->centerOfMass;
    }
  }
  // The bounding box is now seen from another point, which changes the reach used by the sweep.
  measure(*b);
  place(*b, frame);
}

bool BulletPhysicsWorld::isKinematic(BodyId body) const {
  const BodyRecord* b = bodies_.find(body);
  return b != nullptr && b->kinematic;
}

void BulletPhysicsWorld::setKinematic(BodyId body, bool kinematic) {
  if (BodyRecord* b = bodies_.find(body)) switchKinematic(*b, kinematic);
}

float BulletPhysicsWorld::mass(BodyId body) const {
  const BodyRecord* b = bodies_.find(body);
  // A kinematic body reports the mass it would have when released; a static body reports 0.
  return b ? b->mass : 0.0f;
}

void BulletPhysicsWorld::addForce(BodyId body, const Vector3& force) {
  BodyRecord* b = moving(body);
  if (b == nullptr || !finite(force)) return;
  b->rigid->applyCentralForce(toBt(force));
  wake(*b);
}

void BulletPhysicsWorld::addForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) {
  BodyRecord* b = moving(body);
  if (b == nullptr || !finite(force) || !finite(worldPoint)) return;
  // Bullet takes the point as an offset from the centre of mass in world axes; the offset is what
  // turns part of the force into torque.
  b->rigid->applyForce(toBt(force), toBt(worldPoint) - b->rigid->getCenterOfMassPosition());
  wake(*b);
}

void BulletPhysicsWorld::addVelocityChange(BodyId body, const Vector3& deltaVelocity) {
  BodyRecord* b = moving(body);
  if (b == nullptr || !finite(deltaVelocity)) return;
  b->rigid->setLinearVelocity(b->rigid->getLinearVelocity() + toBt(deltaVelocity));
  wake(*b);
}

void BulletPhysicsWorld::setShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) {
  BodyRecord* b = bodies_.find(body);
  // Returning early when nothing changes avoids rebuilding the compound and waking the body.
  if (b == nullptr || shapeIndex >= b->shapes.size() || b->shapes[shapeIndex].enabled == enabled) return;
  ShapeRecord& s = b->shapes[shapeIndex];
  s.enabled = enabled;
  // These shapes have an object of their own, so only that object is added or removed. A solid
  // collider on a rigid body needs the rebuild below.
  if (s.trigger || !b->rigid) {
    if (enabled)
      addShapeObject(*b, shapeIndex);
    else
      removeShapeObject(*b, shapeIndex);
    return;
  }
  world_->removeRigidBody(b->rigid.get());
  std::unique_ptr<btCompoundShape> compound = buildCompound(*b);
  // The rigid body must point to the new compound before the next line frees the old one. Mass and
  // inertia stay as they were.
  b->rigid->setCollisionShape(compound.get());
  b->compound = std::move(compound);
  reinsert(*b);
  measure(*b);
  wake(*b);
}

bool BulletPhysicsWorld::isShapeEnabled(BodyId body, std::size_t shapeIndex) const {
  const BodyRecord* b = bodies_.find(body);
  return b != nullptr && shapeIndex < b->shapes.size() && b->shapes[shapeIndex].enabled;
}

WheelId BulletPhysicsWorld::addWheel(BodyId body, const WheelDesc& desc) {
  BodyRecord* b = bodies_.find(body);
  // Wheels need a body created as dynamic; otherwise the empty id is returned.
  if (b == nullptr || b->type != BodyDesc::Type::Dynamic || !finite(desc.localPosition)) return {};
  // Raises values below the least one, and NaN or infinity, to it.
  auto positive = [](float v, float least) { return std::isfinite(v) ? std::max(v, least) : least; };
  WheelDesc d = desc;
  // step divides torque by the radius, so it must not be zero.
  d.radius = positive(d.radius, 0.01f);
  d.suspensionDistance = positive(d.suspensionDistance, kMinSize);
  d.suspensionSpring = positive(d.suspensionSpring, 0.0f);
  d.suspensionDamper = positive(d.suspensionDamper, 0.0f);
  d.forwardFriction = positive(d.forwardFriction, 0.0f);
  d.sidewaysFriction = positive(d.sidewaysFriction, 0.0f);
  // The vehicle is created with the first wheel; bodies without wheels carry neither raycaster nor
  // action.
  if (!b->vehicle) {
    b->raycaster = std::make_unique<WheelRaycaster>(world_.get(), b->rigid.get());
    b->vehicle = std::make_unique<Vehicle>(b->rigid.get(), b->raycaster.get());
    world_->addAction(b->vehicle.get());
  }
  // Bullet's suspension works per kilogram of chassis; ours in newtons.
  btRaycastVehicle::btVehicleTuning tuning;
  // Bullet multiplies by the chassis mass again. A spring of 30000 on a 1500 kg body becomes 20
  // here.
  tuning.m_suspensionStiffness = d.suspensionSpring / b->mass;
  tuning.m_suspensionCompression = d.suspensionDamper / b->mass;
  tuning.m_suspensionDamping = d.suspensionDamper / b->mass;
  // Bullet takes this travel in centimetres, so 0.3 m becomes 30.
  tuning.m_maxSuspensionTravelCm = d.suspensionDistance * 100;
  tuning.m_maxSuspensionForce = BT_LARGE_FLOAT;
  // The wheel hangs from its mount along the body's -Y, and its axle runs along -X. The last
  // argument says it is not a front wheel; steering is set for each wheel in step.
  btWheelInfo& info = b->vehicle->addWheel(toBt(d.localPosition) - b->centerOfMass, btVector3(0, -1, 0),
                                           btVector3(-1, 0, 0), d.suspensionDistance, d.radius, tuning, false);
  // Gives the wheel a defined state before its first ray: in the air, suspension fully extended
  // and no load. Queries made before the next step then get sensible answers.
  info.m_raycastInfo.m_isInContact = false;
  info.m_raycastInfo.m_groundObject = nullptr;
  info.m_raycastInfo.m_suspensionLength = d.suspensionDistance;
  info.m_raycastInfo.m_contactPointWS.setZero();
  info.m_raycastInfo.m_contactNormalWS = btVector3(0, 1, 0);
  info.m_wheelsSuspensionForce = 0;
  info.m_suspensionRelativeVelocity = 0;
  info.m_clippedInvContactDotSuspension = 1;
  info.m_skidInfo = 1;
  const int index = b->vehicle->getNumWheels() - 1;
  b->vehicle->setGrip(index, d.forwardFriction, d.sidewaysFriction);
  auto rec = std::make_unique<WheelRecord>();
  rec->body = b;
  rec->index = index;
  rec->desc = d;
  const WheelId id = wheels_.insert(std::move(rec));
  // Appended in the order of the vehicle's wheels, which step relies on when it matches ray hits
  // to wheels by position.
  b->wheels.push_back(id);
  return id;
}

void BulletPhysicsWorld::setMotorTorque(WheelId wheel, float torque) {
  WheelRecord* w = wheels_.find(wheel);
  // An unchanged value returns before wake, so a game that sets the same input each frame does not
  // by that keep a parked car awake. Brake and steering follow the same rule.
  if (w == nullptr || !std::isfinite(torque) || w->motorTorque == torque) return;
  w->motorTorque = torque;
  wake(*w->body);
}

void BulletPhysicsWorld::setBrakeTorque(WheelId wheel, float torque) {
  WheelRecord* w = wheels_.find(wheel);
  if (w == nullptr || !std::isfinite(torque) || w->brakeTorque == torque) return;
  w->brakeTorque = torque;
  wake(*w->body);
}

void BulletPhysicsWorld::setSteerAngle(WheelId wheel, float degrees) {
  WheelRecord* w = wheels_.find(wheel);
  if (w == nullptr || !std::isfinite(degrees) || w->steerAngle == degrees) return;
  w->steerAngle = degrees;
  wake(*w->body);
}

float BulletPhysicsWorld::motorTorque(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  return w ? w->motorTorque : 0.0f;
}

float BulletPhysicsWorld::brakeTorque(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  return w ? w->brakeTorque : 0.0f;
}

float BulletPhysicsWorld::steerAngle(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  return w ? w->steerAngle : 0.0f;
}

bool BulletPhysicsWorld::isGrounded(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  // Describes the last step's ray, not the present pose: after a teleport the answer stays until
  // the world steps again.
  return w != nullptr && w->body->vehicle->getWheelInfo(w->index).m_raycastInfo.m_isInContact;
}

std::optional<WheelHit> BulletPhysicsWorld::groundHit(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  if (w == nullptr) return std::nullopt;
  const btWheelInfo& info = w->body->vehicle->getWheelInfo(w->index);
  if (!info.m_raycastInfo.m_isInContact) return std::nullopt;
  return WheelHit{fromBt(info.m_raycastInfo.m_contactPointWS), fromBt(info.m_raycastInfo.m_contactNormalWS),
                  w->groundUserData, info.m_wheelsSuspensionForce};
}

void BulletPhysicsWorld::wheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const {
  const WheelRecord* w = wheels_.find(wheel);
  if (w == nullptr) {
    position = {};
    rotation = {};
    return;
  }
  const btWheelInfo& info = w->body->vehicle->getWheelInfo(w->index);
  const btTransform frame = frameOf(*w->body);
  // The wheel centre hangs below its mount by the present suspension length. A mount at height 0.4
  // with length 0.25 puts the centre at 0.15 in the body frame.
  const btVector3 centre = toBt(w->desc.localPosition) - btVector3(0, info.m_raycastInfo.m_suspensionLength, 0);
  const btQuaternion steer(btVector3(0, 1, 0), w->steerAngle * kDeg2Rad);
  const btQuaternion spin(btVector3(1, 0, 0), info.m_rotation);
  position = fromBt(frame * centre);
  // Read from right to left: the wheel rolls about its own axle, is steered about the body's up
  // axis, then turned with the body. Swapping the first two would tilt a steered wheel as it
  // rolls.
  rotation = fromBt(frame.getRotation() * steer * spin);
}

float BulletPhysicsWorld::radius(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  return w ? w->desc.radius : 0.0f;
}

float BulletPhysicsWorld::suspensionDistance(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  return w ? w->desc.suspensionDistance : 0.0f;
}

std::optional<RayHit> BulletPhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                  BodyId ignore, bool hitTriggers) const {
  const float length = direction.magnitude();
  // The negated comparisons also catch NaN. A zero direction or a distance that is not positive
  // hits nothing.
  if (!finite(origin) || !(length > 0) || !std::isfinite(length) || !(maxDistance > 0) || !std::isfinite(maxDistance)) {
    return std::nullopt;
  }
  const btVector3 from = toBt(origin);
  // The direction is brought to unit length, so its own length does not matter and the ray is
  // exactly maxDistance long.
  const btVector3 to = from + toBt(direction / length) * maxDistance;
  const void* skip = bodies_.find(ignore);
  std::optional<RayHit> best;
  // Above any possible fraction, so that a hit at the very end of the ray can still become the
  // first best.
  btScalar bestFraction = 2;
  auto cast = [&](const btCollisionWorld& world) {
    QueryRay ray(from, to, skip);
    // Bullet's own ray test walks the broadphase the same way from its const rayTest.
    const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from, to, ray);
    // Strictly nearer is required, so a trigger at the same distance as a collider does not
    // replace it.
    if (!ray.hit || ray.fraction >= bestFraction) return;
    const Side side = sideOf(ray.object, ray.childIndex);
    if (!side.valid()) return;
    bestFraction = ray.fraction;
    // The distance follows from the fraction: 0.3 of a 50 m ray is 15 m.
    best = RayHit{fromBt(ray.point), fromBt(ray.normal), ray.fraction * maxDistance,
                  side.body->shapes[side.shape].userData, side.body->id};
  };
  cast(*world_);
  if (hitTriggers) cast(*triggerWorld_);
  return best;
}

void BulletPhysicsWorld::setGravity(const Vector3& gravity) {
  if (!finite(gravity)) return;
  gravity_ = toBt(gravity);
  world_->setGravity(gravity_);
  bodies_.forEach([&](BodyId, BodyRecord& b) {
    // Kinematic bodies are passed over here; reinsert gives them the current gravity when they are
    // released.
    if (!b.rigid || !isMoving(b)) return;
    b.rigid->setGravity(gravity_);  // Bullet itself only tells the awake ones
    b.rigid->activate(true);
  });
}

// The Bullet object that carries a solid collider. For a rigid body this is the whole body, so a
// test made with it reports all its colliders and the caller must pick out the wanted pair.
btCollisionObject* BulletPhysicsWorld::objectOf(const BodyRecord& b, int shape) const {
  const ShapeRecord& s = b.shapes[shape];
  if (!s.enabled || !s.shape || s.trigger) return nullptr;
  return b.rigid ? b.rigid.get() : s.object.get();
}

// Pairs of colliders touching in this step, at least one of them on a dynamic body: new ones
// from the solver's contact points, and those touching before that are still close.
void BulletPhysicsWorld::readContacts(PairMap& contacts, SolverContacts& held) const {
  for (int m = 0; m < dispatcher_->getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    // Noted before the filters below, and for points farther apart than kContactSlop as well: the
    // sweep has to leave out whatever the solver is handling.
    held.push_back({o0, o1});
    const auto* b0 = static_cast<const BodyRecord*>(o0->getUserPointer());
    const auto* b1 = static_cast<const BodyRecord*>(o1->getUserPointer());
    if (b0 == nullptr || b1 == nullptr || b0 == b1 || (!isMoving(*b0) && !isMoving(*b1))) continue;
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& pt = manifold->getContactPoint(p);
      // Bullet creates points ahead of contact, while a gap remains. Counting those would begin a
      // contact before the colliders meet.
      if (pt.getDistance() > kContactSlop) continue;
      const Side a = sideOf(o0, pt.m_index0);
      const Side b = sideOf(o1, pt.m_index1);
      if (!a.valid() || !b.valid()) continue;
      const Vector3 at = fromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
      const Vector3 towardA = fromBt(pt.m_normalWorldOnB);
      // Bullet's order of the two objects can differ between steps. Putting the smaller key first
      // gives a pair one key, and the normal is turned to match, always toward the first side.
      if (keyOf(a) < keyOf(b))
        record(contacts, a, b).points.push_back({at, towardA});
      else
        record(contacts, b, a).points.push_back({at, -towardA});
    }
  }
  // The second pass gives earlier pairs the wider release distance. At a gap of 0.03 a new pair
  // would not begin, but one that was touching stays.
  for (const auto& [key, pair] : contacts_) {
    if (contacts.contains(key)) continue;
    BodyRecord* a = bodies_.find(pair.bodyA);
    BodyRecord* b = bodies_.find(pair.bodyB);
    // A destroyed body is no longer found, so its pairs are left out here and end in this step's
    // events.
    if (a == nullptr || b == nullptr || (!isMoving(*a) && !isMoving(*b))) continue;
    btCollisionObject* oa = objectOf(*a, key.first.shape);
    btCollisionObject* ob = objectOf(*b, key.second.shape);
    if (oa == nullptr || ob == nullptr) continue;
    // Body a is the asking side, because it belongs to the first key; the comparison below depends
    // on that.
    TouchQuery near(a, kReleaseDistance);
    world_->contactPairTest(oa, ob, near);
    for (const TouchQuery::Touch& t : near.found) {
      // The test covers whole bodies, so a match of both keys is needed: another collider of the
      // same car being close does not keep this pair alive.
      if (t.mine.valid() && t.theirs.valid() && keyOf(t.mine) == key.first && keyOf(t.theirs) == key.second) {
        // Carried on without points, as points are sent only with a begin event and this pair has
        // had its own.
        contacts.emplace(key, PairInfo{pair.userA, pair.userB, pair.bodyA, pair.bodyB, {}});
        break;
      }
    }
  }
}

// Bullet's own continuous collision ignores compound shapes, and every rigid body here is a
// compound; so a fast body's colliders are swept along the step's motion and the body is put
// back at the first hit. Its velocity is kept: the next step's contact stops it.
void BulletPhysicsWorld::sweepContinuous(BodyRecord& b, const SolverContacts& held, PairMap& contacts) {
  if (!b.continuous || !isMoving(b) || b.compound->getNumChildShapes() == 0) return;
  const btTransform start = b.stepStart;
  const btTransform end = b.rigid->getWorldTransform();
  const btScalar turn = start.getRotation().angleShortestPath(end.getRotation());
  // Distance travelled plus the most that turning can add. With reach 2 and a turn of 0.1 radians,
  // rotation counts as 0.2.
  if ((end.getOrigin() - start.getOrigin()).length() + turn * b.reach <= b.sweepThreshold) return;
  btScalar first = 1;
  int mine = -1;
  const btCollisionObject* theirs = nullptr;
  int theirChild = -1;
  btVector3 normal(0, 0, 0), point(0, 0, 0);
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    // The cast holds because makeShape gives bodies that move only boxes, spheres, capsules and
    // hulls.
    const auto* shape = static_cast<const btConvexShape*>(b.compound->getChildShape(i));
    const btTransform& child = b.compound->getChildTransform(i);
    const btTransform from = start * child;
    const btTransform to = end * child;
    SweepFirstHit hit(b.rigid.get(), held, from.getOrigin(), to.getOrigin());
    world_->convexSweepTest(shape, from, to, hit);
    // Over all children the earliest hit wins, since the body must stop before the first of its
    // colliders goes through.
    if (hit.hasHit() && hit.m_closestHitFraction < first) {
      first = hit.m_closestHitFraction;
      mine = i;
      theirs = hit.m_hitCollisionObject;
      theirChild = hit.hitChild;
      normal = hit.m_hitNormalWorld;
      point = hit.m_hitPointWorld;
    }
  }
  if (first >= 1) return;
  btTransform clamped;
  // Position and rotation are taken at the same fraction, so the body ends in a pose on its path.
  // With a hit at 0.4 of a 2 m motion it is put 0.8 m from the start.
  clamped.setOrigin(start.getOrigin().lerp(end.getOrigin(), first));
  clamped.setRotation(start.getRotation().slerp(end.getRotation(), first));
  b.rigid->setWorldTransform(clamped);
  b.rigid->setInterpolationWorldTransform(clamped);
  b.rigid->updateInertiaTensor();
  world_->updateSingleAabb(b.rigid.get());
  // The body stopped at the obstacle: it no longer moves into it (a head-on hit would otherwise
  // be put back every step without ever touching), and the two are in contact from this step.
  if (normal.length2() > 0) {
    normal.normalize();
    const btVector3 v = b.rigid->getLinearVelocity();
    // Removes only the part of the velocity that goes into the surface. Moving at (5, 0, 30)
    // against a wall with normal (0, 0, -1), into is -30 and (5, 0, 0) is left, so the body can
    // slide along.
    const btScalar into = v.dot(normal);
    if (into < 0) b.rigid->setLinearVelocity(v - normal * into);
  }
  const Side a = sideOf(b.rigid.get(), mine);
  // A static collider answers with its own shape index; for a compound without a reported child,
  // the first child is taken.
  const Side o = theirs ? sideOf(theirs, theirChild < 0 ? 0 : theirChild) : Side{};
  if (a.valid() && o.valid()) {
    const Vector3 at = fromBt(point);
    const Vector3 towardA = fromBt(normal);
    if (keyOf(a) < keyOf(o))
      record(contacts, a, o).points.push_back({at, towardA});
    else
      record(contacts, o, a).points.push_back({at, -towardA});
  }
}

// Pairs (trigger, collider) touching after this step or crossed during it. Every body that can
// move is checked both ways: its colliders against all triggers, its triggers against all
// colliders.
void BulletPhysicsWorld::readTriggers(PairMap& triggers) const {
  // Both directions of the search end here. It refuses pairs within one body and pairs of two
  // triggers, and the trigger is put first in the key, so the same overlap found from both sides
  // is one entry.
  auto add = [&](const Side& trigger, const Side& collider) {
    if (!trigger.valid() || !collider.valid() || trigger.body == collider.body) return;
    if (!trigger.body->shapes[trigger.shape].trigger || collider.body->shapes[collider.shape].trigger) return;
    record(triggers, trigger, collider);
  };
  bodies_.forEach([&](BodyId, BodyRecord& b) {
    // A static body needs no search of its own: its triggers are found by the moving bodies that
    // reach them.
    if (!b.rigid) return;
    const btTransform start = b.stepStart;
    const btTransform end = b.rigid->getWorldTransform();
    const bool moved = !(start == end);
    if (b.compound->getNumChildShapes() > 0) {
      // Distance 0 counts actual touching. The body's own triggers are left out by the query.
      TouchQuery overlaps(&b, 0);
      triggerWorld_->contactTest(b.rigid.get(), overlaps);
      for (const TouchQuery::Touch& t : overlaps.found) add(t.theirs, t.mine);
      // The sweep covers the way between the two poses, which the overlap test at the end pose
      // cannot see. A body that stayed exactly in place skips it.
      for (int i = 0; moved && i < b.compound->getNumChildShapes(); ++i) {
        const auto* shape = static_cast<const btConvexShape*>(b.compound->getChildShape(i));
        const btTransform& child = b.compound->getChildTransform(i);
        SweepAllHits sweep(&b);
        triggerWorld_->convexSweepTest(shape, start * child, end * child, sweep);
        for (const Side& trigger : sweep.hits) add(trigger, Side{&b, shape->getUserIndex()});
      }
    }
    // Trigger poses are kept in the body frame, so the centre-of-mass shift has to be taken out
    // before they are applied.
    const btTransform frameStart = start * offset(-b.centerOfMass);
    const btTransform frameEnd = end * offset(-b.centerOfMass);
    for (std::size_t i = 0; i < b.shapes.size(); ++i) {
      const ShapeRecord& s = b.shapes[i];
      if (!s.trigger || !s.object) continue;
      const Side mine{&b, static_cast<int>(i)};
      TouchQuery overlaps(&b, 0);
      // Uses the trigger object's present pose, so followBody must have run since the body last
      // moved, as it does in step.
      world_->contactTest(s.object.get(), overlaps);
      for (const TouchQuery::Touch& t : overlaps.found) add(mine, t.theirs);
      if (moved && s.shape->isConvex()) {
        SweepAllHits sweep(&b);
        world_->convexSweepTest(static_cast<const btConvexShape*>(s.shape.get()), frameStart * s.local,
                                frameEnd * s.local, sweep);
        for (const Side& collider : sweep.hits) add(mine, collider);
      }
    }
  });
}

void BulletPhysicsWorld::emitChanges(const PairMap& before, const PairMap& now, PhysicsEvent::Kind begin,
                                     PhysicsEvent::Kind end) {
  // Each change is reported twice, once from either side, so a listener can look at its own
  // collider as the first one. In the second event the normals are reversed to point toward that
  // event's first side.
  auto both = [&](PhysicsEvent::Kind kind, const PairInfo& p, bool withPoints) {
    PhysicsEvent a{kind, p.userA, p.userB, p.bodyA, p.bodyB, {}};
    PhysicsEvent b{kind, p.userB, p.userA, p.bodyB, p.bodyA, {}};
    if (withPoints) {
      a.points = p.points;
      for (const ContactPoint& c : p.points) b.points.push_back({c.point, -c.normal});
    }
    events_.push_back(std::move(a));
    events_.push_back(std::move(b));
  };
  for (const auto& [key, pair] : now) {
    if (!before.contains(key)) both(begin, pair, true);
  }
  // Built from the stored pair alone, so it works for bodies that are already gone. An end event
  // carries no points.
  for (const auto& [key, pair] : before) {
    if (!now.contains(key)) both(end, pair, false);
  }
}

void BulletPhysicsWorld::step(float dt) {
  // Events last until the next call. They are cleared even when the time step is refused, so old
  // ones are not handled twice.
  events_.clear();
  if (!(dt > 0) || !std::isfinite(dt)) return;

  bodies_.forEach([&](BodyId, BodyRecord& b) {
    if (!b.rigid) return;
    // The pose before the motion, from which both the sweep and the trigger paths start. Teleports
    // made since the last step are already in it and are not swept.
    b.stepStart = b.rigid->getWorldTransform();
    if (!b.vehicle) return;
    b.vehicle->applyHeldPushes();
    // Tells the raycaster that a new step begins before the vehicle casts its wheel rays; their
    // hits are read further down.
    b.raycaster->beginStep();
    bool driven = false;
    for (WheelId id : b.wheels) {
      const WheelRecord* w = wheels_.find(id);
      btWheelInfo& info = b.vehicle->getWheelInfo(w->index);
      // Bullet takes a force at the tyre, so torque is divided by the radius: 300 at a radius of
      // 0.3 gives 1000. The brake below is treated alike, with negative values taken as no
      // braking.
      info.m_engineForce = w->motorTorque / w->desc.radius;
      info.m_brake = std::max(0.0f, w->brakeTorque) / w->desc.radius;
      info.m_steering = w->steerAngle * kDeg2Rad;
      driven = driven || w->motorTorque != 0;
    }
    if (driven) wake(b);  // a driven car never falls asleep against a wall
  });

  // Zero substeps makes Bullet advance once by exactly dt, without keeping leftover time or
  // interpolating poses.
  world_->stepSimulation(dt, 0, dt);

  PairMap contacts;
  SolverContacts held;
  // Must come before the sweeps, which need the list of pairs the solver held and add their own
  // hits to the same map.
  readContacts(contacts, held);
  bodies_.forEach([&](BodyId, BodyRecord& b) {
    if (!b.rigid) return;
    sweepContinuous(b, held, contacts);
    // After the sweep, so that triggers follow the body to where it finally stopped.
    followBody(b);
    if (!b.vehicle) return;
    const std::vector<bullet::WheelRayHit>& hits = b.raycaster->hits();
    for (std::size_t i = 0; i < b.wheels.size(); ++i) {
      WheelRecord* w = wheels_.find(b.wheels[i]);
      w->groundUserData = 0;
      // A wheel without a ray result or without ground under it keeps the 0 just set.
      if (i >= hits.size() || hits[i].object == nullptr) continue;
      const Side ground = sideOf(hits[i].object, hits[i].childIndex);
      if (ground.valid()) w->groundUserData = ground.body->shapes[ground.shape].userData;
    }
  });
  PairMap triggers;
  // With no enabled trigger the map stays empty, and pairs left from the last step get their exit
  // events below.
  if (triggerCount_ > 0) readTriggers(triggers);

  emitChanges(contacts_, contacts, PhysicsEvent::Kind::ContactBegin, PhysicsEvent::Kind::ContactEnd);
  emitChanges(triggerPairs_, triggers, PhysicsEvent::Kind::TriggerEnter, PhysicsEvent::Kind::TriggerExit);
  // Replaced only after the events were made from the difference between the old and the new
  // pairs.
  contacts_ = std::move(contacts);
  triggerPairs_ = std::move(triggers);
}

}  // namespace

// The class is private to this source; callers work through the PhysicsWorld interface and own the
// result.
std::unique_ptr<PhysicsWorld> makeBulletPhysicsWorld() { return std::make_unique<BulletPhysicsWorld>(); }

}  // namespace sg
