#pragma once
// A recorded world (bench/physics_recording.h) rebuilt and stepped on stock Bullet alone.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bench/physics_recording.h"
#include "platform/math/math_util.h"
#include "platform/physics_bullet/bullet_shapes.h"

namespace bench {

// The recorded world built and stepped the way a Bullet program would do it alone: rigid bodies
// and fixed collision objects in one btDiscreteDynamicsWorld, triggers as objects without contact
// response, and the car on Bullet's own btRaycastVehicle with its btDefaultVehicleRaycaster, fed
// the same wheel inputs (engine force and brake as torque / radius, steering in radians). Bullet's
// tyre model is not ours, so the car takes its own line: the figure is what stock Bullet costs
// for this world and these inputs, not a replay of the drive.
class StockBulletWorld {
 public:
  StockBulletWorld() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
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
  void operator()(const op::SetShapeEnabled&) {}  // the drive switches no collider
  void operator()(const op::AddWheel& c) {
    Body* b = find(c.body);
    if (b == nullptr || !b->rigid) return;
    if (!b->vehicle) {
      b->raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world_);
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
  void operator()(const op::Step& c) { world_.stepSimulation(c.dt, 0, c.dt); }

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
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<btVector3> wheelTops;
  };
  struct Wheel {
    Body* body;
    int index;
    float radius;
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
  void place(Body& b, const btTransform& t) {
    if (b.rigid) {
      b.rigid->setWorldTransform(t * offset(b.com));
      b.rigid->setInterpolationWorldTransform(t * offset(b.com));
      b.rigid->activate(true);
    } else {
      b.pose = t;
    }
    for (auto& [o, local] : b.objects) o->setWorldTransform(frame(b) * local);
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
          // Out of the vehicle rays' way, as a Bullet program keeps its sensors, and blind to
          // the level's still geometry (a checkpoint standing on the road is nothing to it).
          o = std::make_unique<btCollisionObject>();
          o->setCollisionShape(shape.get());
          o->setWorldTransform(pose * local);
          o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
          world_.addCollisionObject(
              o.get(), btBroadphaseProxy::SensorTrigger,
              btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::StaticFilter));
        } else {
          // A static rigid body: the default vehicle ray caster only stands on rigid bodies.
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
    if (d.type == sg::BodyDesc::Type::Kinematic) (*this)(op::SetKinematic{id, true});
  }
  void remove(Body& b) {
    if (b.vehicle) world_.removeAction(b.vehicle.get());
    for (auto& [o, local] : b.objects) {
      if (auto* r = btRigidBody::upcast(o.get()))
        world_.removeRigidBody(r);
      else
        world_.removeCollisionObject(o.get());
    }
    if (b.rigid) world_.removeRigidBody(b.rigid.get());
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::map<uint64_t, Body> bodies_;
  std::map<uint64_t, Wheel> wheels_;
};

}  // namespace bench
