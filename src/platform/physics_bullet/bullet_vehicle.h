#pragma once
// Private to the Bullet backend (never include from a public header): the raycast car.
//
// Bullet's raycast vehicle does the suspension (rays, spring, damper) and the wheel spin; we
// replace its tyre friction so that forward and sideways grip are separate, brakes are torques
// and an unpowered wheel has a little rolling resistance. Per-wheel inputs, as the world sets
// them before every step: m_engineForce = motor torque / radius (N, along the wheel's rolling
// direction), m_brake = brake torque / radius (N, the most the brake can hold), m_steering in
// radians about the body's +Y (positive turns +Z toward +X).
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace sg::bullet {

// Closest hit along a ray, skipping the objects of one body (those whose user pointer is
// `ignoreOwner`: a car's own chassis). Triggers live in a world of their own, so rays in the
// dynamics world never see them.
class ClosestColliderRay : public btCollisionWorld::RayResultCallback {
 public:
  ClosestColliderRay(const btVector3& from, const btVector3& to, const void* ignoreOwner)
      : from_(from), to_(to), ignore_(ignoreOwner) {
    // Bullet's default ray test against convex shapes drifts by centimetres on large boxes
    // (a level's ground); the GJK cast does not.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
  int childIndex = -1;  // compound child hit, when the object is a compound

 private:
  btVector3 from_;
  btVector3 to_;
  const void* ignore_;
};

// What one wheel's ray found in a step.
struct WheelRayHit {
  const btCollisionObject* object = nullptr;
  int childIndex = -1;
};

// The triangles of static meshes under a car, gathered once per step for its wheels' rays, each
// mesh's in its own frame and in the order its tree reports them.
struct MeshTriangles {
  struct Triangle {
    btVector3 corners[3];
    int part = 0;
    int index = 0;
  };
  const btCollisionObject* object = nullptr;
  std::vector<Triangle> triangles;
};

// The wheels' rays are the game's own ray queries (bullet_queries.cpp): boxes are hit by the
// exact slab test, which is also much cheaper than Bullet's convex cast.
//
// A car casts its wheels' rays one after the other in a world that does not change meanwhile,
// all of them under the car. The broadphase is asked once per step for what lies under all of
// them; each ray then walks that short list the way the broadphase's own ray walk would (the
// same objects, in the same order, with the same bounds tests), so the hits are the same.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btDbvtBroadphase& broadphase, const btCollisionObject* chassis)
      : broadphase_(broadphase), chassis_(chassis) {}
  // The vehicle whose wheels cast: their rays' bounds are gathered together.
  void setVehicle(const btRaycastVehicle* vehicle) { vehicle_ = vehicle; }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  // The vehicle casts once per wheel, in wheel order, every step: hits()[i] is wheel i's.
  void beginStep() {
    hits_.clear();
    gathered_ = false;
  }
  const std::vector<WheelRayHit>& hits() const { return hits_; }

 private:
  // The broadphase's leaves that meet the box lo..hi, per set, in the order its walks visit them.
  void gather(const btVector3& lo, const btVector3& hi);

  btDbvtBroadphase& broadphase_;
  const btCollisionObject* chassis_;
  const btRaycastVehicle* vehicle_ = nullptr;
  std::vector<WheelRayHit> hits_;
  bool gathered_ = false;
  btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
  std::vector<const btDbvtNode*> leaves_[2];
  std::vector<MeshTriangles> meshes_;
};

class Vehicle : public btRaycastVehicle {
 public:
  Vehicle(btRigidBody* chassis, WheelRaycaster* raycaster);

  // Grip factors of wheel i (WheelDesc forward/sideways friction).
  void setGrip(int wheel, float forward, float sideways);

  // Bullet updates vehicles after it has moved the bodies, so the wheels' pushes of one step
  // only act in the next. We hold them back and hand them over when the next step begins:
  // the motion is the same, but a parked car's velocity between steps reads zero instead of
  // one step of spring push, and it can fall asleep.
  void applyHeldPushes();
  void dropHeldPushes();

  void updateAction(btCollisionWorld* world, btScalar step) override;
  void updateVehicle(btScalar step) override;
  void updateFriction(btScalar timeStep) override;

 private:
  struct Grip {
    float forward = 1.0f;
    float sideways = 1.0f;
  };
  // One wheel's tyre pushes in a step.
  struct Push {
    btVector3 forward;
    btVector3 axle;
    btScalar forwardImpulse = 0;
    btScalar sideImpulse = 0;
  };
  std::vector<Grip> grip_;
  btAlignedObjectArray<Push> pushes_;
  btVector3 heldLinear_{0, 0, 0};
  btVector3 heldAngular_{0, 0, 0};
};

}  // namespace sg::bullet
