#pragma once
// A recorded world (bench/physics_recording.h) rebuilt and stepped on stock Bullet alone.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bench/physics_recording.h"
#include "platform/math/math_util.h"
#include "platform/physics_bullet/bullet_shapes.h"

namespace bench {

// The wheels' ray caster a careful Bullet program writes: Bullet's default one, except that the
// rays pass through trigger volumes (the default one stops at the first object, and a wheel over
// a checkpoint would lose the ground).
class SolidVehicleRaycaster : public btVehicleRaycaster {
 public:
  explicit SolidVehicleRaycaster(btDynamicsWorld& world) : world_(world) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    ray.m_collisionFilterMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
    world_.rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(ray.m_collisionObject);
    if (body == nullptr || !body->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btDynamicsWorld& world_;
};

// The recorded world built and stepped the way a careful Bullet program would do it alone:
// rigid bodies and fixed collision objects in one btDiscreteDynamicsWorld; still objects are not
// re-bounded every step; triggers are objects without contact response that see every solid
// object (their manifolds are how they notice the car), and a moving body's triggers follow it
// after each step; the car on Bullet's own btRaycastVehicle. After every step the program reads
// the dispatcher's manifolds into the set of touching pairs and works out which pairs began
// (with their contact points) and which ended, as a game needs for its contact and trigger
// callbacks.
//
// The recorded wheel inputs are applied as Bullet's (engine force and brake as torque / radius,
// steering in radians). Bullet's tyre model is not ours, so left alone the car would take its
// own line; the drive benchmarks put it where the recorded car was before every step
// (placeBody), so both worlds do the same step's work along the same path.
class StockBulletWorld {
 public:
  StockBulletWorld() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
  }
  ~StockBulletWorld() {
    for (auto& [key, b] : bodies_) remove(b);
  }

  void operator()(const op::CreateBody& c) { create(c.desc, c.result); }
  void operator()(const op::DestroyBody& c) {
    if (auto it = bodies_.find(key(c.body)); it != bodies_.end()) {
      remove(it->second);
      bodies_.erase(it);
    }
  }
  void operator()(const op::SetPosition& c) {
    if (Body* b = find(c.body)) {
      btTransform t = frame(*b);
      t.setOrigin(toBt(c.position));
      place(*b, t);
    }
  }
  void operator()(const op::SetRotation& c) {
    if (Body* b = find(c.body)) {
      btTransform t = frame(*b);
      t.setRotation(toBt(c.rotation));
      place(*b, t);
    }
  }
  void operator()(const op::SetVelocity& c) {
    if (Body* b = find(c.body); b && b->rigid) b->rigid->setLinearVelocity(toBt(c.velocity)), b->rigid->activate(true);
  }
  void operator()(const op::SetAngularVelocity& c) {
    if (Body* b = find(c.body); b && b->rigid) b->rigid->setAngularVelocity(toBt(c.velocity)), b->rigid->activate(true);
  }
  void operator()(const op::SetCenterOfMass& c) {
    Body* b = find(c.body);
    if (b == nullptr || !b->rigid) return;
    const btTransform t = frame(*b);
    b->com = toBt(c.point);
    for (int i = 0; i < b->compound->getNumChildShapes(); ++i)
      b->compound->updateChildTransform(i, offset(-b->com) * b->locals[static_cast<std::size_t>(i)], true);
    if (b->vehicle)
      for (int i = 0; i < b->vehicle->getNumWheels(); ++i)
        b->vehicle->getWheelInfo(i).m_chassisConnectionPointCS = b->wheelTops[static_cast<std::size_t>(i)] - b->com;
    place(*b, t);
  }
  void operator()(const op::SetKinematic& c) {
    Body* b = find(c.body);
    if (b == nullptr || !b->rigid) return;
    btRigidBody& r = *b->rigid;
    world_.removeRigidBody(&r);
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    if (c.kinematic) {
      r.setMassProps(0, btVector3(0, 0, 0));
      r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      r.setActivationState(DISABLE_DEACTIVATION);
    } else {
      r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      r.setMassProps(b->mass, b->inertia);
      r.forceActivationState(ACTIVE_TAG);
    }
    r.updateInertiaTensor();
    world_.addRigidBody(&r);
  }
  void operator()(const op::AddForce& c) {
    if (Body* b = find(c.body); b && b->rigid) b->rigid->applyCentralForce(toBt(c.force));
  }
  void operator()(const op::AddForceAtPosition& c) {
    if (Body* b = find(c.body); b && b->rigid)
      b->rigid->applyForce(toBt(c.force), toBt(c.point) - b->rigid->getCenterOfMassPosition());
  }
  void operator()(const op::AddVelocityChange& c) {
    if (Body* b = find(c.body); b && b->rigid)
      b->rigid->setLinearVelocity(b->rigid->getLinearVelocity() + toBt(c.delta));
  }
  void operator()(const op::SetShapeEnabled&) {}  // the drives switch no collider
  void operator()(const op::AddWheel& c) {
    Body* b = find(c.body);
    if (b == nullptr || !b->rigid) return;
    if (!b->vehicle) {
      b->raycaster = std::make_unique<SolidVehicleRaycaster>(world_);
      b->vehicle =
          std::make_unique<btRaycastVehicle>(btRaycastVehicle::btVehicleTuning(), b->rigid.get(), b->raycaster.get());
      b->vehicle->setCoordinateSystem(0, 1, 2);
      b->rigid->setActivationState(DISABLE_DEACTIVATION);
      world_.addAction(b->vehicle.get());
    }
    const sg::WheelDesc& d = c.desc;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = d.suspensionSpring / b->mass;
    tuning.m_suspensionCompression = d.suspensionDamper / b->mass;
    tuning.m_suspensionDamping = d.suspensionDamper / b->mass;
    tuning.m_maxSuspensionTravelCm = d.suspensionDistance * 100;
    b->vehicle->addWheel(toBt(d.localPosition) - b->com, btVector3(0, -1, 0), btVector3(-1, 0, 0), d.suspensionDistance,
                         d.radius, tuning, false);
    b->wheelTops.push_back(toBt(d.localPosition));
    wheels_[key(c.result)] = {b, b->vehicle->getNumWheels() - 1, d.radius};
  }
  void operator()(const op::SetMotorTorque& c) {
    if (const Wheel* w = wheel(c.wheel)) w->body->vehicle->applyEngineForce(c.torque / w->radius, w->index);
  }
  void operator()(const op::SetBrakeTorque& c) {
    if (const Wheel* w = wheel(c.wheel)) w->body->vehicle->setBrake(c.torque / w->radius, w->index);
  }
  void operator()(const op::SetSteerAngle& c) {
    if (const Wheel* w = wheel(c.wheel)) w->body->vehicle->setSteeringValue(c.degrees * sg::kDeg2Rad, w->index);
  }
  void operator()(const op::SetGravity& c) { world_.setGravity(toBt(c.gravity)); }
  void operator()(const op::Step& c) {
    world_.stepSimulation(c.dt, 0, c.dt);
    for (Body* b : following_) follow(*b);
    readPairs();
  }

  // Puts a body where another simulation had it, with its velocities (the body's frame, as the
  // facade reports it).
  void placeBody(sg::BodyId id, const sg::Vector3& p, const sg::Quaternion& q, const sg::Vector3& v,
                 const sg::Vector3& w) {
    Body* b = find(id);
    if (b == nullptr || !b->rigid) return;
    place(*b, btTransform(toBt(q), toBt(p)));
    b->rigid->setLinearVelocity(toBt(v));
    b->rigid->setAngularVelocity(toBt(w));
  }

  btVector3 positionOf(sg::BodyId id) {
    Body* b = find(id);
    return b ? frame(*b).getOrigin() : btVector3(0, 0, 0);
  }

  // Pairs that began and ended touching over all steps so far: the program's callbacks would
  // run this often.
  long long pairsBegun() const { return begun_; }
  long long pairsEnded() const { return ended_; }

 private:
  struct Body {
    float mass = 0;
    btVector3 inertia{0, 0, 0};
    btVector3 com{0, 0, 0};
    btTransform pose = btTransform::getIdentity();  // fixed bodies
    std::vector<btTransform> locals;                // compound children, in the body frame
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<std::pair<std::unique_ptr<btCollisionObject>, btTransform>> objects;  // fixed colliders, triggers
    std::unique_ptr<SolidVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<btVector3> wheelTops;
  };
  struct Wheel {
    Body* body;
    int index;
    float radius;
  };
  // A touching pair, by its two objects (in address order).
  using Pair = std::pair<const btCollisionObject*, const btCollisionObject*>;
  struct Point {
    btVector3 at, normal;
  };

  static uint64_t key(sg::BodyId b) { return (static_cast<uint64_t>(b.generation) << 32) | b.index; }
  static uint64_t key(sg::WheelId w) { return (static_cast<uint64_t>(w.generation) << 32) | w.index; }
  static btVector3 toBt(const sg::Vector3& v) { return {v.x, v.y, v.z}; }
  static btQuaternion toBt(const sg::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w).normalized(); }
  static btTransform offset(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }
  Body* find(sg::BodyId id) {
    auto it = bodies_.find(key(id));
    return it == bodies_.end() ? nullptr : &it->second;
  }
  const Wheel* wheel(sg::WheelId id) const {
    auto it = wheels_.find(key(id));
    return it == wheels_.end() ? nullptr : &it->second;
  }
  btTransform frame(const Body& b) const { return b.rigid ? b.rigid->getWorldTransform() * offset(-b.com) : b.pose; }
  void follow(Body& b) {
    const btTransform f = frame(b);
    for (auto& [o, local] : b.objects) o->setWorldTransform(f * local);
  }
  void place(Body& b, const btTransform& t) {
    if (b.rigid) {
      b.rigid->setWorldTransform(t * offset(b.com));
      b.rigid->setInterpolationWorldTransform(t * offset(b.com));
      b.rigid->activate(true);
      follow(b);
      return;
    }
    b.pose = t;
    follow(b);
    // A still object is re-bounded only when it is moved.
    for (auto& [o, local] : b.objects) world_.updateSingleAabb(o.get());
  }

  // The touching pairs after this step, against those after the last one.
  void readPairs() {
    touching_.clear();
    for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
      const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(m);
      bool touches = false;
      for (int p = 0; p < manifold->getNumContacts() && !touches; ++p)
        touches = manifold->getContactPoint(p).getDistance() <= kContactSlop;
      if (!touches) continue;
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      touching_.push_back(a < b ? Pair{a, b} : Pair{b, a});
      manifolds_.push_back(manifold);
    }
    std::sort(touching_.begin(), touching_.end());
    touching_.erase(std::unique(touching_.begin(), touching_.end()), touching_.end());
    changed_.clear();
    std::set_difference(touching_.begin(), touching_.end(), before_.begin(), before_.end(),
                        std::back_inserter(changed_));
    begun_ += static_cast<long long>(changed_.size());
    // The contact points of the pairs that began, for the callbacks.
    points_.clear();
    for (const btPersistentManifold* manifold : manifolds_) {
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      if (!std::binary_search(changed_.begin(), changed_.end(), a < b ? Pair{a, b} : Pair{b, a})) continue;
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        const btManifoldPoint& pt = manifold->getContactPoint(p);
        if (pt.getDistance() <= kContactSlop)
          points_.push_back({(pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f, pt.m_normalWorldOnB});
      }
    }
    manifolds_.clear();
    changed_.clear();
    std::set_difference(before_.begin(), before_.end(), touching_.begin(), touching_.end(),
                        std::back_inserter(changed_));
    ended_ += static_cast<long long>(changed_.size());
    std::swap(before_, touching_);
  }

  void create(const sg::BodyDesc& d, sg::BodyId id) {
    Body& b = bodies_[key(id)];
    const bool fixed = d.type == sg::BodyDesc::Type::Static;
    const btTransform pose(toBt(d.rotation), toBt(d.position));
    b.pose = pose;
    if (!fixed) b.compound = std::make_unique<btCompoundShape>();
    for (const sg::ShapeDesc& sd : d.shapes) {
      std::unique_ptr<btTriangleMesh> mesh;
      std::unique_ptr<btCollisionShape> shape = sg::bullet::makeShape(sd, fixed, mesh);
      if (!shape) continue;
      const btTransform local(toBt(sd.localRotation), toBt(sd.localPosition));
      if (fixed || sd.isTrigger) {
        std::unique_ptr<btCollisionObject> o;
        if (sd.isTrigger) {
          // A sensor: no contact response, out of the wheel rays' way, seeing every solid object.
          // A still one sleeps (never re-bounded); one on a moving body follows it.
          o = std::make_unique<btCollisionObject>();
          o->setCollisionShape(shape.get());
          o->setWorldTransform(pose * local);
          o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               (fixed ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT));
          world_.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger);
          o->forceActivationState(fixed ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        } else {
          // A static rigid body: the vehicle ray caster only stands on rigid bodies. Bullet puts
          // static bodies to sleep as they are added.
          btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
          info.m_startWorldTransform = pose * local;
          info.m_friction = d.friction;
          auto r = std::make_unique<btRigidBody>(info);
          world_.addRigidBody(r.get());
          o = std::move(r);
        }
        b.objects.emplace_back(std::move(o), local);
      } else {
        b.compound->addChildShape(local, shape.get());
        b.locals.push_back(local);
      }
      if (mesh) b.meshes.push_back(std::move(mesh));
      b.shapes.push_back(std::move(shape));
    }
    if (fixed) return;
    b.mass = std::max(d.mass, 0.001f);
    if (b.compound->getNumChildShapes() > 0)
      b.compound->calculateLocalInertia(b.mass, b.inertia);
    else
      b.inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), b.inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = d.friction;
    info.m_restitution = d.restitution;
    info.m_linearDamping = d.linearDamping;
    info.m_angularDamping = d.angularDamping;
    b.rigid = std::make_unique<btRigidBody>(info);
    world_.addRigidBody(b.rigid.get());
    // The body's own triggers do not report the body itself.
    for (auto& [o, local] : b.objects) {
      o->setIgnoreCollisionCheck(b.rigid.get(), true);
      b.rigid->setIgnoreCollisionCheck(o.get(), true);
    }
    if (!b.objects.empty()) following_.push_back(&b);
    if (d.type == sg::BodyDesc::Type::Kinematic) (*this)(op::SetKinematic{id, true});
  }
  void remove(Body& b) {
    following_.erase(std::remove(following_.begin(), following_.end(), &b), following_.end());
    if (b.vehicle) world_.removeAction(b.vehicle.get());
    for (auto& [o, local] : b.objects) {
      if (auto* r = btRigidBody::upcast(o.get()))
        world_.removeRigidBody(r);
      else
        world_.removeCollisionObject(o.get());
    }
    if (b.rigid) world_.removeRigidBody(b.rigid.get());
    // The pairs of a removed object go with it.
    auto isMine = [&](const btCollisionObject* o) {
      if (o == b.rigid.get()) return true;
      for (auto& [mine, local] : b.objects)
        if (o == mine.get()) return true;
      return false;
    };
    before_.erase(std::remove_if(before_.begin(), before_.end(),
                                 [&](const Pair& p) { return isMine(p.first) || isMine(p.second); }),
                  before_.end());
  }

  // The facade's threshold for a contact point to count as touching.
  static constexpr btScalar kContactSlop = 0.01f;

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::map<uint64_t, Body> bodies_;
  std::map<uint64_t, Wheel> wheels_;
  std::vector<Body*> following_;  // moving bodies with triggers
  std::vector<Pair> before_, touching_, changed_;
  std::vector<const btPersistentManifold*> manifolds_;
  std::vector<Point> points_;
  long long begun_ = 0;
  long long ended_ = 0;
};

}  // namespace bench
