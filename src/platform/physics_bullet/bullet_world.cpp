// The Bullet world: bodies, wheels and the step (shapes, queries and pairs have files of their own).
#include "platform/physics_bullet/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/math/math_util.h"
#include "platform/physics_bullet/bullet_box_triangle.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/physics_bullet/bullet_queries.h"
#include "platform/physics_bullet/bullet_shapes.h"

namespace sg::bullet {

namespace {
// A contact point on a static mesh gets the normal of the triangle's face rather than of an
// edge it shares with a neighbour. Whichever side is the mesh's triangle is adjusted; the other
// call returns at once.
bool smoothMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                     const btCollisionObjectWrapper* b, int partB, int indexB) {
  btAdjustInternalEdgeContacts(cp, b, a, partB, indexB);
  btAdjustInternalEdgeContacts(cp, a, b, partA, indexA);
  return false;
}
}  // namespace

// Each part borrows the ones before it by raw pointer or reference, so the declaration order in
// the class is also a build order: pairBudget_ needs the cache inside broadphase_, and world_
// needs the dispatcher, broadphase and solver. Members are destroyed in reverse, which keeps those
// borrowed pointers good until their users are gone.
BulletPhysicsWorld::BulletPhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      // A box on a mesh (a car's floor pan on a road) gets its contact from separating axes.
      boxTriangle_(useBoxTriangleContacts(*dispatcher_, *config_)),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      pairBudget_(*broadphase_->getOverlappingPairCache()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())),
      triggerDispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      triggerBroadphase_(std::make_unique<btDbvtBroadphase>()),
      triggerWorld_(
          std::make_unique<btCollisionWorld>(triggerDispatcher_.get(), triggerBroadphase_.get(), config_.get())) {
  world_->setGravity(gravity_);
  // Bullet asks this (one process-wide hook) for every new contact point with a static mesh.
  gContactAddedCallback = &smoothMeshEdges;
  // Static colliders sleep and are re-bounded only when they are moved (place()), not every step.
  world_->setForceUpdateAllAabbs(false);
  // The filter goes in while the world is still empty, so no pair can form before the budget is
  // asked about it.
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&pairBudget_);
}

// Bodies are taken out one by one while world_ still exists. Left to the member destructors,
// bodies_ would go before world_, and Bullet would be left pointing at freed bodies and shapes.
BulletPhysicsWorld::~BulletPhysicsWorld() {
  // The ids are collected first because destroying a body changes the slots that forEach is
  // walking.
  std::vector<BodyId> ids;
  bodies_.forEach([&](BodyId id, BodyRecord&) { ids.push_back(id); });
  for (BodyId id : ids) destroyBody(id);
}

// Bullet keeps a rigid body's transform at its centre of mass, so the origin is found by stepping
// back by that offset: with the centre at (0, -0.5, 0) and an unturned body at (0, 1, 0), the
// origin is (0, 1.5, 0). The result is cached under poseVersion, so code that moves a body must
// give it a new version or readers keep the old frame. The returned reference is to that cache and
// changes with it.
const btTransform& BulletPhysicsWorld::frameOf(const BodyRecord& b) const {
  BodyRecord::Frame& f = b.frame;
  if (f.version != b.poseVersion) {
    f.frame = b.rigid ? b.rigid->getWorldTransform() * offset(-b.centerOfMass) : b.staticPose;
    // The quaternion is worked out only when rotationOf is asked, as many readers need just the
    // matrix.
    f.hasRotation = false;
    f.version = b.poseVersion;
  }
  return f.frame;
}

const btQuaternion& BulletPhysicsWorld::rotationOf(const BodyRecord& b) const {
  // This call must come first: it is what clears hasRotation when the pose has changed, so the
  // test below does not accept an old quaternion.
  const btTransform& frame = frameOf(b);
  BodyRecord::Frame& f = b.frame;
  if (!f.hasRotation) {
    f.rotation = frame.getRotation();
    f.hasRotation = true;
  }
  return f.rotation;
}

// Bullet does not integrate a sleeping body, so a velocity or force given to one would show no
// effect until something else woke it. The setters therefore end by calling this.
void BulletPhysicsWorld::wake(BodyRecord& b) {
  if (b.rigid && isMoving(b)) b.rigid->activate(true);
}

// Triggers (and a static body's colliders) are separate objects placed from the body frame.
void BulletPhysicsWorld::followBody(BodyRecord& b) {
  // The caller must have set the new poseVersion already; otherwise frameOf answers with the
  // cached frame and the objects stay behind.
  const btTransform& frame = frameOf(b);
  for (ShapeRecord& s : b.shapes) {
    // There is no object for a disabled shape, nor for a solid shape of a moving body, which lives
    // in the compound instead.
    if (!s.object) continue;
    s.object->setWorldTransform(frame * s.local);
    if (s.trigger)
      triggers_.update(s.object.get());
    else
      world_->updateSingleAabb(s.object.get());
  }
}

// Bullet's update of a moving body's box works it out at the world transform and at the
// interpolation transform and joins the two; after a teleport, which sets both to the same
// transform, the one box is the joined one to the bit.
void BulletPhysicsWorld::updatePlacedAabb(btRigidBody& body) {
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
  // Bullet widens its boxes by the same margin, so a pair is already known when two surfaces are
  // close but not yet touching.
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
  // Bullet takes a body with an overgrown box out of the simulation, and says so: its own path.
  if (!(body.getWorldTransform() == body.getInterpolationWorldTransform()) ||
      (!body.isStaticObject() && !((hi - lo).length2() < btScalar(1e12)))) {
    // The size limit is a diagonal of a million units (1e12 squared). It is tested as "not less
    // than", so a box with NaN in it comes here too.
    world_->updateSingleAabb(&body);
    return;
  }
  world_->getBroadphase()->setAabb(body.getBroadphaseHandle(), lo, hi, world_->getDispatcher());
}

void BulletPhysicsWorld::place(BodyRecord& b, const btTransform& frame) {
  if (!b.rigid) {
    b.staticPose = frame;
  } else {
    // Callers speak of the body's origin, while Bullet wants the centre of mass; this is the
    // reverse of the step in frameOf.
    const btTransform centre = frame * offset(b.centerOfMass);
    // A jump to somewhere else leaves the ground the held wheel pushes were for; turning in
    // place (the car's steering at rest) keeps them, or its springs would never hold it up.
    const bool leavesGround = (centre.getOrigin() - b.rigid->getWorldTransform().getOrigin()).length() > 0.05f;
    // The distance above has to be measured before this line overwrites the old position.
    b.rigid->setWorldTransform(centre);
    // Also the transform a kinematic body's velocity is measured from: a teleport is no motion.
    b.rigid->setInterpolationWorldTransform(centre);
    // setWorldTransform leaves the world-space inertia as it was for the old rotation. Without
    // this, a torque applied before the next step would act about the wrong axes.
    b.rigid->updateInertiaTensor();
    updatePlacedAabb(*b.rigid);
    if (b.vehicle && leavesGround) b.vehicle->dropHeldPushes();
    wake(b);
  }
  // The counter is shared by the whole world and only goes up, so a new version cannot match one
  // that a frame or wheel pose was cached under. It must change before followBody, which reads the
  // frame.
  b.poseVersion = ++poseVersions_;
  followBody(b);
}

// Gives a static collider or a trigger its own collision object. Calling it again, or for a
// disabled shape or one without geometry, does nothing, so callers need not check first.
void BulletPhysicsWorld::addShapeObject(BodyRecord& b, std::size_t i) {
  ShapeRecord& s = b.shapes[i];
  if (!s.shape || s.object || !s.enabled) return;
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setWorldTransform(frameOf(b) * s.local);
  // The record, slot index and shape index let a hit on this object be traced back to its body and
  // shape. A rigid body carries -1 as its shape index, because there the shape comes from the
  // compound's child.
  s.object->setUserPointer(&b);
  s.object->setUserIndex(static_cast<int>(b.id.index));
  s.object->setUserIndex2(static_cast<int>(i));
  s.object->setFriction(b.friction);
  s.object->setRestitution(b.restitution);
  if (s.trigger) {
    s.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    triggers_.insert(s.object.get());
    ++triggerCount_;
  } else {
    // Bullet calls gContactAddedCallback only for objects with the custom material flag, so the
    // edge smoothing runs just for meshes that have edge data.
    s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (s.edges ? btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK : 0));
    // The mask is every group but the static one, so still colliders do not pair with each other.
    // Kinematic bodies are in the static group as well and make no pairs with them either.
    world_->addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    s.object->setActivationState(ISLAND_SLEEPING);  // as Bullet keeps static bodies
  }
}

void BulletPhysicsWorld::removeShapeObject(BodyRecord& b, std::size_t i) {
  ShapeRecord& s = b.shapes[i];
  if (!s.object) return;
  // The trigger flag tells which index holds the object, the grid or the Bullet world. Both keep
  // raw pointers, so the object has to leave its index before it is freed.
  if (s.trigger) {
    triggers_.remove(s.object.get());
    --triggerCount_;
  } else {
    world_->removeCollisionObject(s.object.get());
  }
  s.object.reset();
}

// Bullet wants a body out of the world while its shape, mass or kinematic flag changes.
void BulletPhysicsWorld::reinsert(BodyRecord& b) {
  // Adding the body makes Bullet choose its collision group afresh from its flags, which is how a
  // switch between dynamic and kinematic reaches the broadphase.
  world_->addRigidBody(b.rigid.get());
  if (b.state.kinematic) {
    // This has to follow the add, since Bullet puts a body of zero mass to sleep when it is added.
    b.rigid->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // The forced form is needed for a body that was kinematic: the plain setter refuses to leave
    // DISABLE_DEACTIVATION.
    b.rigid->forceActivationState(ACTIVE_TAG);
    b.rigid->setDeactivationTime(0);
    // Bullet stores gravity as a force, mass times acceleration, so it has to be worked out again
    // once the mass is back.
    b.rigid->setGravity(gravity_);
  }
}

void BulletPhysicsWorld::switchKinematic(BodyRecord& b, bool kinematic) {
  // Static bodies have no rigid body to switch, so this test also guards the dereference below.
  if (b.state.type == BodyDesc::Type::Static || b.state.kinematic == kinematic) return;
  btRigidBody& r = *b.rigid;
  world_->removeRigidBody(&r);
  b.state.kinematic = kinematic;
  r.setLinearVelocity(btVector3(0, 0, 0));
  r.setAngularVelocity(btVector3(0, 0, 0));
  r.clearForces();
  if (kinematic) {
    // Zero mass makes the body immovable to the solver. The real mass and inertia stay in the
    // record, from which the way back to dynamic restores them.
    r.setMassProps(0, btVector3(0, 0, 0));
    r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    r.setMassProps(b.mass, b.inertia);
  }
  r.updateInertiaTensor();
  r.setInterpolationWorldTransform(r.getWorldTransform());
  r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  if (b.vehicle) b.vehicle->dropHeldPushes();
  reinsert(b);
}

const BodyState* BulletPhysicsWorld::bodyState(BodyId body) const {
  const BodyRecord* b = bodies_.find(body);
  return b ? &b->state : nullptr;
}

BodyId BulletPhysicsWorld::rawCreateBody(const BodyDesc& desc) {
  auto owned = std::make_unique<BodyRecord>();
  BodyRecord& b = *owned;
  const bool isStatic = desc.type == BodyDesc::Type::Static;
  // The kinematic flag starts false even for a kinematic body. Were it true here, switchKinematic
  // at the end would see nothing to change and return, leaving the body dynamic in Bullet.
  b.state = {desc.type, false, desc.shapes.size()};
  b.continuous = desc.continuous && !isStatic;
  b.friction = std::max(0.0f, desc.friction);
  b.restitution = clamp01(desc.restitution);
  b.shapes.resize(desc.shapes.size());
  for (std::size_t i = 0; i < desc.shapes.size(); ++i) {
    const ShapeDesc& d = desc.shapes[i];
    ShapeRecord& s = b.shapes[i];
    s.trigger = d.isTrigger;
    s.userData = d.userData;
    s.local = btTransform(toBt(d.localRotation), toBt(d.localPosition));
    s.shape = makeShape(d, isStatic, s.mesh);
    if (s.mesh && s.shape) {
      // Without it a body sliding over the mesh catches on the edges between its triangles as
      // if they were steps (a road laid out of triangles would brake and lift a car).
      s.edges = std::make_unique<btTriangleInfoMap>();
      // Bullet keeps only a pointer to this map in the mesh shape, so the record has to own it for
      // as long as the shape is in use.
      btGenerateInternalEdgeInfo(static_cast<btBvhTriangleMeshShape*>(s.shape.get()), s.edges.get());
    }
    // A shape that could not be made keeps its place in the list, so shape indices still match the
    // description.
    if (!s.shape) continue;
    // The compound holds only enabled colliders, so a child's number can differ from its shape
    // index. With shapes 0 and 2 solid and 1 a trigger, the children are 0 and 1 and carry the
    // indices 0 and 2.
    s.shape->setUserIndex(static_cast<int>(i));
    s.shape->getBoundingSphere(s.sphereCentre, s.sphereRadius);
  }
  b.id = bodies_.insert(std::move(owned));

  const btTransform frame(toBt(desc.rotation), toBt(desc.position));
  if (isStatic) {
    b.staticPose = frame;
  } else {
    // Bullet takes zero mass to mean static, so small, zero and negative masses are raised to the
    // minimum. A NaN fails the comparison and gets the minimum too.
    b.mass = desc.mass >= kMinMass ? desc.mass : kMinMass;
    b.compound = buildCompound(b);
    if (b.compound->getNumChildShapes() > 0) {
      b.compound->calculateLocalInertia(b.mass, b.inertia);
    } else {
      // With no collider to derive inertia from, the body gets that of a solid sphere of radius
      // 0.5, as 0.4 * 0.5 * 0.5 = 0.1 per unit of mass. Zero inertia would stop it from turning at
      // all.
      b.inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
    }
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), b.inertia);
    info.m_startWorldTransform = frame;
    info.m_friction = b.friction;
    info.m_restitution = b.restitution;
    info.m_linearDamping = clamp01(desc.linearDamping);
    info.m_angularDamping = clamp01(desc.angularDamping);
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex(static_cast<int>(b.id.index));
    b.rigid->setUserIndex2(-1);
    reinsert(b);
    measure(b);
    if (desc.type == BodyDesc::Type::Kinematic) switchKinematic(b, true);
    b.stepStart = b.rigid->getWorldTransform();
    // Inserting by slot index keeps the step's order independent of creation order when slots are
    // reused: with 2, 5 and 9 in the list, 7 goes in before 9.
    const auto at = std::lower_bound(moving_.begin(), moving_.end(), b.id.index,
                                     [](const BodyRecord* m, uint32_t index) { return m->id.index < index; });
    moving_.insert(at, &b);
  }
  // The version is set before the shape objects are added, as they are placed through frameOf.
  b.poseVersion = ++poseVersions_;
  for (std::size_t i = 0; i < b.shapes.size(); ++i) {
    if (isStatic || b.shapes[i].trigger) addShapeObject(b, i);
  }
  return b.id;
}

// `owned` keeps the record alive to the end of the function, while Bullet, the grid and moving_
// let go of their pointers to it. The vehicle's action leaves first, then the separate objects,
// then the rigid body.
void BulletPhysicsWorld::rawDestroyBody(BodyId body) {
  std::unique_ptr<BodyRecord> owned = bodies_.remove(body);
  BodyRecord& b = *owned;
  for (WheelId w : b.wheels) wheels_.remove(w);
  if (b.vehicle) world_->removeAction(b.vehicle.get());
  for (std::size_t i = 0; i < b.shapes.size(); ++i) removeShapeObject(b, i);
  if (b.rigid) {
    world_->removeRigidBody(b.rigid.get());
    moving_.erase(std::find(moving_.begin(), moving_.end(), &b));
  }
  // Pairs it was part of end in the next step's events.
}

// The raw methods use the lookup without a null test, so the id must belong to a live body.
// bodyState is the one that answers null for an unknown id.
Vector3 BulletPhysicsWorld::rawPosition(BodyId body) const { return fromBt(frameOf(*bodies_.find(body)).getOrigin()); }

Quaternion BulletPhysicsWorld::rawRotation(BodyId body) const { return fromBt(rotationOf(*bodies_.find(body))); }

void BulletPhysicsWorld::rawSetPosition(BodyId body, const Vector3& position) {
  BodyRecord& b = *bodies_.find(body);
  btTransform frame = frameOf(b);
  frame.setOrigin(toBt(position));
  place(b, frame);
}

void BulletPhysicsWorld::rawSetRotation(BodyId body, const Quaternion& rotation) {
  BodyRecord& b = *bodies_.find(body);
  btTransform frame = frameOf(b);
  // The turn is about the body's origin, so an offset centre of mass swings round it. With the
  // centre at (0, 0, 1), a quarter turn about Y moves it to (1, 0, 0), far enough for place to
  // drop the held wheel pushes.
  frame.setRotation(toBt(rotation));
  place(b, frame);
}

Vector3 BulletPhysicsWorld::rawVelocity(BodyId body) const {
  // Only dynamic and kinematic bodies have a rigid body, so the velocity and force methods must
  // not be called for a static one. The velocity is that of the centre of mass.
  return fromBt(bodies_.find(body)->rigid->getLinearVelocity());
}

void BulletPhysicsWorld::rawSetVelocity(BodyId body, const Vector3& velocity) {
  BodyRecord& b = *bodies_.find(body);
  b.rigid->setLinearVelocity(toBt(velocity));
  wake(b);
}

Vector3 BulletPhysicsWorld::rawAngularVelocity(BodyId body) const {
  return fromBt(bodies_.find(body)->rigid->getAngularVelocity());
}

void BulletPhysicsWorld::rawSetAngularVelocity(BodyId body, const Vector3& radiansPerSecond) {
  BodyRecord& b = *bodies_.find(body);
  b.rigid->setAngularVelocity(toBt(radiansPerSecond));
  wake(b);
}

Vector3 BulletPhysicsWorld::rawCenterOfMass(BodyId body) const { return fromBt(bodies_.find(body)->centerOfMass); }

void BulletPhysicsWorld::rawSetCenterOfMass(BodyId body, const Vector3& localPoint) {
  BodyRecord& b = *bodies_.find(body);
  // A copy, taken before centerOfMass changes: frameOf derives the origin from the centre, and
  // place needs the old origin to keep the body where it is.
  const btTransform frame = frameOf(b);
  b.centerOfMass = toBt(localPoint);
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    const int shape = b.compound->getChildShape(i)->getUserIndex();
    // Children shift the opposite way to the centre, so the geometry stays put in the world. If
    // the centre becomes (0, -0.5, 0), a collider at the origin becomes a child at (0, 0.5, 0),
    // and place then lowers the rigid body by 0.5.
    b.compound->updateChildTransform(i, offset(-b.centerOfMass) * b.shapes[shape].local, true);
  }
  if (b.vehicle) {
    for (WheelId w : b.wheels) {
      const WheelRecord* r = wheels_.find(w);
      // Wheel mounts are measured from the centre of mass as well. Starting from the description
      // rather than the current value keeps repeated changes from adding up.
      b.vehicle->getWheelInfo(r->index).m_chassisConnectionPointCS = toBt(r->desc.localPosition) - b.centerOfMass;
    }
  }
  measure(b);
  place(b, frame);
}

void BulletPhysicsWorld::rawSetKinematic(BodyId body, bool kinematic) {
  switchKinematic(*bodies_.find(body), kinematic);
}

float BulletPhysicsWorld::rawMass(BodyId body) const { return bodies_.find(body)->mass; }

void BulletPhysicsWorld::rawAddForce(BodyId body, const Vector3& force) {
  BodyRecord& b = *bodies_.find(body);
  b.rigid->applyCentralForce(toBt(force));
  wake(b);
}

void BulletPhysicsWorld::rawAddForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint) {
  BodyRecord& b = *bodies_.find(body);
  // Bullet wants the arm from the centre of mass in world axes, not a world point; the arm is what
  // produces the torque.
  b.rigid->applyForce(toBt(force), toBt(worldPoint) - b.rigid->getCenterOfMassPosition());
  wake(b);
}

void BulletPhysicsWorld::rawAddVelocityChange(BodyId body, const Vector3& deltaVelocity) {
  BodyRecord& b = *bodies_.find(body);
  b.rigid->setLinearVelocity(b.rigid->getLinearVelocity() + toBt(deltaVelocity));
  wake(b);
}

void BulletPhysicsWorld::rawSetShapeEnabled(BodyId body, std::size_t shapeIndex, bool enabled) {
  BodyRecord& b = *bodies_.find(body);
  ShapeRecord& s = b.shapes[shapeIndex];
  s.enabled = enabled;
  // Triggers and static colliders are objects of their own and can come and go alone. A solid
  // shape of a moving body is part of the compound, which has to be rebuilt.
  if (s.trigger || !b.rigid) {
    if (enabled)
      addShapeObject(b, shapeIndex);
    else
      removeShapeObject(b, shapeIndex);
    return;
  }
  world_->removeRigidBody(b.rigid.get());
  std::unique_ptr<btCompoundShape> compound = buildCompound(b);
  // The body is pointed at the new compound before the next line frees the old one, so it does not
  // refer to a freed shape in between.
  b.rigid->setCollisionShape(compound.get());
  b.compound = std::move(compound);
  reinsert(b);
  measure(b);
  wake(b);
}

bool BulletPhysicsWorld::rawIsShapeEnabled(BodyId body, std::size_t shapeIndex) const {
  return bodies_.find(body)->shapes[shapeIndex].enabled;
}

WheelId BulletPhysicsWorld::rawAddWheel(BodyId body, const WheelDesc& d) {
  BodyRecord* b = bodies_.find(body);
  // The vehicle is made with the first wheel and registered as an action, which Bullet then
  // updates inside its step. The raycaster and the vehicle need each other, so the link back is
  // set once both exist.
  if (!b->vehicle) {
    b->raycaster = std::make_unique<WheelRaycaster>(*broadphase_, b->rigid.get());
    b->vehicle = std::make_unique<Vehicle>(b->rigid.get(), b->raycaster.get());
    b->raycaster->setVehicle(b->vehicle.get());
    world_->addAction(b->vehicle.get());
  }
  // Bullet's suspension works per kilogram of chassis; ours in newtons.
  btRaycastVehicle::btVehicleTuning tuning;
  // Bullet multiplies the suspension force by the chassis mass, so dividing here cancels that. A
  // spring of 30000 on 1500 kg gives 20, and 0.1 m of compression yields 20 * 0.1 * 1500 = 3000 N,
  // the same as 30000 * 0.1.
  tuning.m_suspensionStiffness = d.suspensionSpring / b->mass;
  tuning.m_suspensionCompression = d.suspensionDamper / b->mass;
  tuning.m_suspensionDamping = d.suspensionDamper / b->mass;
  // Bullet takes the travel in centimetres: 0.3 m becomes 30.
  tuning.m_maxSuspensionTravelCm = d.suspensionDistance * 100;
  tuning.m_maxSuspensionForce = BT_LARGE_FLOAT;
  btWheelInfo& info = b->vehicle->addWheel(toBt(d.localPosition) - b->centerOfMass, btVector3(0, -1, 0),
                                           btVector3(-1, 0, 0), d.suspensionDistance, d.radius, tuning, false);
  // The wheel can be asked for its pose or ground before the first step has cast its ray. Until
  // then it reads as off the ground with its spring fully extended.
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
  // Wheels are only appended, here and in the vehicle, so a position in this list equals the
  // vehicle's wheel index. The step relies on that when it matches ray hits to wheels.
  b->wheels.push_back(id);
  return id;
}

void BulletPhysicsWorld::rawSetMotorTorque(WheelId wheel, float torque) {
  WheelRecord* w = wheels_.find(wheel);
  // Setting the same value again must not wake the body, or a parked car given its inputs each
  // frame could never fall asleep.
  if (w->motorTorque == torque) return;
  w->motorTorque = torque;
  wake(*w->body);
}

void BulletPhysicsWorld::rawSetBrakeTorque(WheelId wheel, float torque) {
  WheelRecord* w = wheels_.find(wheel);
  if (w->brakeTorque == torque) return;
  w->brakeTorque = torque;
  wake(*w->body);
}

void BulletPhysicsWorld::rawSetSteerAngle(WheelId wheel, float degrees) {
  WheelRecord* w = wheels_.find(wheel);
  if (w->steerAngle == degrees) return;
  w->steerAngle = degrees;
  wake(*w->body);
}

bool BulletPhysicsWorld::rawIsGrounded(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  return w->body->vehicle->getWheelInfo(w->index).m_raycastInfo.m_isInContact;
}

std::optional<WheelHit> BulletPhysicsWorld::rawGroundHit(WheelId wheel) const {
  const WheelRecord* w = wheels_.find(wheel);
  const btWheelInfo& info = w->body->vehicle->getWheelInfo(w->index);
  if (!info.m_raycastInfo.m_isInContact) return std::nullopt;
  return WheelHit{fromBt(info.m_raycastInfo.m_contactPointWS), fromBt(info.m_raycastInfo.m_contactNormalWS),
                  w->groundUserData, info.m_wheelsSuspensionForce};
}

void BulletPhysicsWorld::rawWheelWorldPose(WheelId wheel, Vector3& position, Quaternion& rotation) const {
  const WheelRecord* w = wheels_.find(wheel);
  // A car's components ask for each wheel's pose several times a frame; it changes only with
  // the body's pose (a step or a teleport) and the steering.
  WheelRecord::Pose& cached = w->pose;
  if (cached.bodyVersion != w->body->poseVersion || cached.steerAngle != w->steerAngle) {
    const btWheelInfo& info = w->body->vehicle->getWheelInfo(w->index);
    // The wheel hangs below its mount by the current spring length: a mount at height 0.4 with a
    // length of 0.3 puts the centre at 0.1 in the body's frame.
    const btVector3 centre = toBt(w->desc.localPosition) - btVector3(0, info.m_raycastInfo.m_suspensionLength, 0);
    const btQuaternion& steer = cached.steer.about(btVector3(0, 1, 0), w->steerAngle * kDeg2Rad);
    const btQuaternion& spin = cached.spin.about(btVector3(1, 0, 0), info.m_rotation);
    cached.position = fromBt(frameOf(*w->body) * centre);
    // Read from right to left: the wheel rolls about its own axle, is then steered about the
    // body's up axis, and last turns with the body. Swapping steer and spin would make the
    // steering axis roll with the wheel.
    cached.rotation = fromBt(rotationOf(*w->body) * steer * spin);
    cached.bodyVersion = w->body->poseVersion;
    cached.steerAngle = w->steerAngle;
  }
  position = cached.position;
  rotation = cached.rotation;
}

std::optional<RayHit> BulletPhysicsWorld::rawRaycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                     BodyId ignore, bool hitTriggers) const {
  const btVector3 from = toBt(origin);
  // The direction must be of unit length, since the distance reported is the fraction times
  // maxDistance: a hit at 0.2 of a 50 m ray is given as 10 m.
  const btVector3 to = from + toBt(direction) * maxDistance;
  const void* skip = bodies_.find(ignore);
  std::optional<RayHit> best;
  // Hit fractions end at 1, so the first valid hit beats this start value, even one at the very
  // end of the ray. On a tie the earlier hit stays, which puts a collider before a trigger.
  btScalar bestFraction = 2;
  auto take = [&](const QueryRay& ray) {
    if (!ray.hit || ray.fraction >= bestFraction) return;
    const Side side = sideOf(ray.object, ray.childIndex);
    if (!side.valid()) return;
    bestFraction = ray.fraction;
    best = RayHit{fromBt(ray.point), fromBt(ray.normal), ray.fraction * maxDistance,
                  side.body->shapes[side.shape].userData, side.body->id};
  };
  {
    QueryRay ray(from, to, skip);
    // Bullet's own ray test walks the broadphase the same way from its const rayTest.
    world_->getBroadphase()->rayTest(from, to, ray);
    take(ray);
  }
  if (hitTriggers) {
    QueryRay ray(from, to, skip);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    // The list is scratch space shared by the const queries, so it is emptied before use, and two
    // queries on one world must not run at the same time.
    nearTriggers_.clear();
    triggers_.query(lo, hi, nearTriggers_);
    for (const btCollisionObject* t : nearTriggers_) ray.consider(t);
    take(ray);
  }
  return best;
}

bool BulletPhysicsWorld::rawRaycastAny(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       BodyId ignore, bool hitTriggers) const {
  const btVector3 from = toBt(origin);
  const btVector3 to = from + toBt(direction) * maxDistance;
  const void* skip = bodies_.find(ignore);
  QueryRay ray(from, to, skip);
  const btCollisionObject* last = nullptr;
  // The remembered body may have been destroyed since, and the shape index is -1 until a first
  // hit, so both are checked before the shortcut is used.
  if (const BodyRecord* b = bodies_.find(lastAnyBody_);
      b != nullptr && lastAnyShape_ >= 0 && lastAnyShape_ < static_cast<int>(b->shapes.size()))
    last = objectOf(*b, lastAnyShape_);
  ray.findAny(*broadphase_, last, rayStack_);
  // Any hit will do, so the triggers are searched only when no collider was met, and the loop ends
  // at the first one hit.
  if (!ray.hit && hitTriggers) {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    nearTriggers_.clear();
    triggers_.query(lo, hi, nearTriggers_);
    for (const btCollisionObject* t : nearTriggers_) {
      ray.consider(t);
      if (ray.hit) break;
    }
  }
  if (!ray.hit) return false;
  // Every object of the worlds is a shape of a body, so any hit is one the closest-hit cast takes;
  // should one not be, that cast decides.
  const Side side = sideOf(ray.object, ray.childIndex);
  if (!side.valid()) return rawRaycast(origin, direction, maxDistance, ignore, hitTriggers).has_value();
  // Only colliders are remembered. A trigger tried first could answer a later ray that asked to
  // leave triggers out.
  if (!side.body->shapes[side.shape].trigger) {
    lastAnyBody_ = side.body->id;
    lastAnyShape_ = side.shape;
  }
  return true;
}

void BulletPhysicsWorld::rawSetGravity(const Vector3& gravity) {
  gravity_ = toBt(gravity);
  world_->setGravity(gravity_);
  for (BodyRecord* b : moving_) {
    // Kinematic bodies are passed over; reinsert gives them the current gravity when they become
    // dynamic again.
    if (!isMoving(*b)) continue;
    b->rigid->setGravity(gravity_);  // Bullet itself only tells the awake ones
    // A sleeping body would otherwise stay at rest as it lay under the old gravity.
    b->rigid->activate(true);
  }
}

void BulletPhysicsWorld::rawStep(float dt, std::vector<PhysicsEvent>& events) {
  for (BodyRecord* m : moving_) {
    BodyRecord& b = *m;
    // The transform before the step is kept as the start of the body's path, for the sweep and the
    // trigger tests that follow.
    b.stepStart = b.rigid->getWorldTransform();
    b.stepTurn = -1;
    if (!b.vehicle) continue;
    b.vehicle->applyHeldPushes();
    b.raycaster->beginStep();
    bool driven = false;
    for (WheelId id : b.wheels) {
      const WheelRecord* w = wheels_.find(id);
      btWheelInfo& info = b.vehicle->getWheelInfo(w->index);
      // Torque over radius is the force at the tread: 300 N m on a 0.3 m wheel pushes with 1000 N.
      // The radius must not be zero.
      info.m_engineForce = w->motorTorque / w->desc.radius;
      // A negative brake torque counts as no brake.
      info.m_brake = std::max(0.0f, w->brakeTorque) / w->desc.radius;
      info.m_steering = w->steerAngle * kDeg2Rad;
      driven = driven || w->motorTorque != 0;
    }
    if (driven) wake(b);  // a driven car never falls asleep against a wall
  }

  // Between recounts the filter can only add to its count, so pairs that have since ended would go
  // on using up the budget.
  pairBudget_.recount();
  // With zero substeps Bullet advances once by exactly dt, with no stored remainder and no
  // interpolated poses. A dt of practically zero simulates nothing.
  world_->stepSimulation(dt, 0, dt);

  PairMap& contacts = nextContacts_;
  contacts.clear();
  held_.clear();
  readContacts(contacts, held_);
  for (BodyRecord* m : moving_) {
    BodyRecord& b = *m;
    // The sweep may move the body back, so it comes before the new version; followBody then places
    // the triggers where the body really ended, ready for readTriggers.
    sweepContinuous(b, held_, contacts);
    b.poseVersion = ++poseVersions_;
    followBody(b);
    if (!b.vehicle) continue;
    const std::vector<bullet::WheelRayHit>& hits = b.raycaster->hits();
    for (std::size_t i = 0; i < b.wheels.size(); ++i) {
      WheelRecord* w = wheels_.find(b.wheels[i]);
      // Cleared first, so a wheel that has left the ground does not go on reporting the last
      // surface it stood on.
      w->groundUserData = 0;
      if (i >= hits.size() || hits[i].object == nullptr) continue;
      const Side ground = sideOf(hits[i].object, hits[i].childIndex);
      if (ground.valid()) w->groundUserData = ground.body->shapes[ground.shape].userData;
    }
  }
  PairMap& triggers = nextTriggers_;
  triggers.clear();
  // The map is emptied even when there are no triggers to read, so pairs from the step before
  // still get their exit events.
  if (triggerCount_ > 0) readTriggers(triggers);

  emitChanges(contacts_, contacts, PhysicsEvent::Kind::ContactBegin, PhysicsEvent::Kind::ContactEnd, events);
  emitChanges(triggerPairs_, triggers, PhysicsEvent::Kind::TriggerEnter, PhysicsEvent::Kind::TriggerExit, events);
  // The swap has to wait until the events are out, as they come from comparing the last step's
  // pairs with the new ones.
  std::swap(contacts_, nextContacts_);
  std::swap(triggerPairs_, nextTriggers_);
}

}  // namespace sg::bullet

namespace sg {

std::unique_ptr<PhysicsWorld> makeBulletPhysicsWorld() { return std::make_unique<bullet::BulletPhysicsWorld>(); }

}  // namespace sg
