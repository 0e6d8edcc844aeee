#pragma once
// Private to the Bullet backend: the world. One btDiscreteDynamicsWorld for everything that
// collides, and a plain btCollisionWorld holding the trigger volumes, which are only ever queried.
//
// A static body is a set of fixed collision objects, one per shape. A dynamic or kinematic body
// is one btRigidBody whose shape is the compound of its enabled colliders, placed about the
// centre of mass; its triggers are separate objects that follow it.
//
// Each step: wheel inputs go into the raycast vehicles, Bullet steps once, fast continuous
// bodies are swept back to their first hit, contacts are read from the solver (and held while
// the colliders stay close), and trigger overlaps are found along the path each body moved in
// the step as well as where it ended, so a thin gate crossed between two steps still counts.
//
// Files by concept: bullet_shapes (shapes), bullet_queries (rays and sweeps), bullet_pairs
// (contact and trigger pairs and their events), bullet_box_triangle (a box's contact with a
// mesh's triangle), bullet_world (bodies, wheels and the step).
#include <memory>
#include <vector>

#include "platform/physics/id_slots.h"
#include "platform/physics_bullet/bullet_records.h"
#include "platform/physics_bullet/bullet_trigger_grid.h"

namespace sg::bullet {

// Admits broadphase pairs as Bullet's default filter does, except that pairs of two moving bodies
// stop being admitted once kMaxMovingPairs of them exist. Declining a pair that already exists
// leaves it alone, so only new pairs are ever turned away.
class MovingPairBudget final : public btOverlapFilterCallback {
 public:
  explicit MovingPairBudget(btOverlappingPairCache& cache) : cache_(cache) {}

  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) {
      return false;
    }
    if (!bothMoving(a, b)) return true;
    if (movingPairs_ >= kMaxMovingPairs) return false;
    if (cache_.findPair(a, b) == nullptr) ++movingPairs_;
    return true;
  }

  // Pairs also go when bodies part or are destroyed; the count is made exact before each step.
  void recount() {
    movingPairs_ = 0;
    const btBroadphasePairArray& pairs = cache_.getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) movingPairs_ += bothMoving(pairs[i].m_pProxy0, pairs[i].m_pProxy1) ? 1 : 0;
  }

 private:
  // Static colliders and kinematic bodies are in Bullet's static group.
  static bool bothMoving(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return ((a->m_collisionFilterGroup | b->m_collisionFilterGroup) & btBroadphaseProxy::StaticFilter) == 0;
  }

  btOverlappingPairCache& cache_;
  mutable int movingPairs_ = 0;
};

class BulletPhysicsWorld final : public PhysicsWorld {
 public:
  BulletPhysicsWorld();
  ~BulletPhysicsWorld() override;

 private:
  // Bodies.
  const BodyState* bodyState(BodyId body) const override;
  BodyId rawCreateBody(const BodyDesc& desc) override;
  void rawDestroyBody(BodyId body) override;
  Vector3 rawPosition(BodyId body) const override;
  Quaternion rawRotation(BodyId body) const override;
  void rawSetPosition(BodyId body, const Vector3& position) override;
  void rawSetRotation(BodyId body, const Quaternion& rotation) override;
  Vector3 rawVelocity(BodyId body) const override;
  void rawSetVelocity(BodyId body, const Vector3& velocity) override;
  Vector3 rawAngularVelocity(BodyId body) const override;
  void rawSetAngularVelocity(BodyId body, const Vector3& radiansPerSecond) override;
  Vector3 rawCenterOfMass(BodyId body) const override;
  void rawSetCenterOfMass(BodyId body, const Vector3& localPoint) override;
  void rawSetKinematic(BodyId body, bool kinematic) override;
  float rawMass(BodyId body) const override;
  void rawAddForce(BodyId body, const Vector3& force) override;
  void rawAddForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) override;
  void rawAddVelocityChange(BodyId body, const Vector3& deltaVelocity) override;
  void rawSetShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) override;
  bool rawIsShapeEnabled(BodyId body, std::size_t shapeIndex) const override;
  // Wheels: a changed input wakes the car.
  WheelState* wheelState(WheelId wheel) const override { return wheels_.find(wheel); }
  WheelId rawAddWheel(BodyId body, const WheelDesc& desc) override;
  void rawSetMotorTorque(WheelId wheel, float torque) override;
  void rawSetBrakeTorque(WheelId wheel, float torque) override;
  void rawSetSteerAngle(WheelId wheel, float degrees) override;
  bool rawIsGrounded(WheelId wheel) const override;
  std::optional<WheelHit> rawGroundHit(WheelId wheel) const override;
  void rawWheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const override;
  // Queries.
  std::optional<RayHit> rawRaycast(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore,
                                   bool hitTriggers) const override;
  bool rawRaycastAny(const Vector3& origin, const Vector3& direction, float maxDistance, BodyId ignore,
                     bool hitTriggers) const override;
  // The simulation.
  void rawStep(float dt, std::vector<PhysicsEvent>& events) override;
  void rawSetGravity(const Vector3& gravity) override;

  // The body's frame (of its origin, not its centre of mass) and that frame's rotation.
  const btTransform& frameOf(const BodyRecord& b) const;
  const btQuaternion& rotationOf(const BodyRecord& b) const;
  void place(BodyRecord& b, const btTransform& frame);
  void updatePlacedAabb(btRigidBody& body);
  void followBody(BodyRecord& b);
  void wake(BodyRecord& b);
  void addShapeObject(BodyRecord& b, std::size_t i);
  void removeShapeObject(BodyRecord& b, std::size_t i);
  void reinsert(BodyRecord& b);
  void switchKinematic(BodyRecord& b, bool kinematic);

  // bullet_pairs.cpp
  void readContacts(PairMap& contacts, SolverContacts& held) const;
  void sweepContinuous(BodyRecord& b, const SolverContacts& held, PairMap& contacts);
  btCollisionObject* objectOf(const BodyRecord& b, int shape) const;
  void readTriggers(PairMap& triggers) const;
  void sweptBounds(const BodyRecord& b, btScalar turn, btVector3& lo, btVector3& hi) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btCollisionAlgorithmCreateFunc> boxTriangle_;  // dispatcher_'s box on a triangle
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  MovingPairBudget pairBudget_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  // Trigger volumes are in no Bullet world: the grid finds the ones near a query, and a world of
  // their own, which holds no objects, tests a body against each of those.
  std::unique_ptr<btCollisionDispatcher> triggerDispatcher_;
  std::unique_ptr<btDbvtBroadphase> triggerBroadphase_;
  std::unique_ptr<btCollisionWorld> triggerWorld_;
  TriggerGrid triggers_;
  // Bodies that can move (a rigid body each), in id order: the step's work is theirs alone, so
  // a level's still colliders and coins cost nothing per step.
  std::vector<BodyRecord*> moving_;
  mutable std::vector<btCollisionObject*> nearTriggers_;  // a query's candidates, reused
  mutable std::vector<btCollisionObject*> nearColliders_;
  mutable std::vector<const btDbvtNode*> rayStack_;  // a hit-or-miss ray's broadphase walk
  // The collider the last hit-or-miss ray met: the next one tries it first.
  mutable BodyId lastAnyBody_;
  mutable int lastAnyShape_ = -1;
  IdSlots<BodyId, BodyRecord> bodies_;
  IdSlots<WheelId, WheelRecord> wheels_;
  // Pairs touching after the last step; the step's new pairs are gathered in the spare maps,
  // which swap in (their nodes' room is what a map reuses between steps).
  PairMap contacts_;
  PairMap triggerPairs_;
  PairMap nextContacts_;
  PairMap nextTriggers_;
  SolverContacts held_;
  btVector3 gravity_{0, -9.81f, 0};
  int triggerCount_ = 0;       // enabled triggers in the grid
  uint64_t poseVersions_ = 0;  // hands out BodyRecord::poseVersion
};

// The events of pairs that began and ended between `before` and `now`, both sides of each.
void emitChanges(const PairMap& before, const PairMap& now, PhysicsEvent::Kind begin, PhysicsEvent::Kind end,
                 std::vector<PhysicsEvent>& events);

}  // namespace sg::bullet
