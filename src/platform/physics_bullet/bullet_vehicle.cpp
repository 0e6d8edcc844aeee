#include "platform/physics_bullet/bullet_vehicle.h"

#include <BulletDynamics/ConstraintSolver/btContactConstraint.h>

#include <algorithm>
#include <cmath>

#include "platform/math/float_functions.h"

namespace sg::bullet {

namespace {

// Tyre on tarmac: the most a wheel can push is its load times this (times its grip factor).
constexpr btScalar kTyreGrip = 1.0f;
// Rolling resistance, as a fraction of the wheel's load, so a parked car on flat ground does not
// creep.
constexpr btScalar kRollingResistance = 0.015f;

}  // namespace

bool ClosestColliderRay::needsCollision(btBroadphaseProxy* proxy) const {
  if (!RayResultCallback::needsCollision(proxy)) return false;
  return ignore_ == nullptr ||
         static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != ignore_;
}

btScalar ClosestColliderRay::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
  if (result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
  m_closestHitFraction = result.m_hitFraction;
  m_collisionObject = result.m_collisionObject;
  normal = normalInWorldSpace ? result.m_hitNormalLocal
                              : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
  if (normal.length2() > 0) normal.normalize();
  point.setInterpolate3(from_, to_, result.m_hitFraction);
  childIndex = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
  return result.m_hitFraction;
}

Vehicle::Vehicle(btRigidBody* chassis, WheelRaycaster* raycaster)
    : btRaycastVehicle(btVehicleTuning(), chassis, raycaster) {
  setCoordinateSystem(0, 1, 2);  // right +X, up +Y, forward +Z
}

void Vehicle::setGrip(int wheel, float forward, float sideways) {
  if (wheel < 0) return;
  if (static_cast<int>(grip_.size()) <= wheel) grip_.resize(wheel + 1);
  grip_[wheel] = {std::max(0.0f, forward), std::max(0.0f, sideways)};
}

void Vehicle::applyHeldPushes() {
  btRigidBody* chassis = getRigidBody();
  chassis->setLinearVelocity(chassis->getLinearVelocity() + heldLinear_);
  chassis->setAngularVelocity(chassis->getAngularVelocity() + heldAngular_);
  dropHeldPushes();
}

void Vehicle::dropHeldPushes() {
  heldLinear_.setZero();
  heldAngular_.setZero();
}

void Vehicle::updateAction(btCollisionWorld*, btScalar step) {
  btRigidBody* chassis = getRigidBody();
  if (chassis->getInvMass() != 0) {
    const btVector3 linear = chassis->getLinearVelocity();
    const btVector3 angular = chassis->getAngularVelocity();
    updateVehicle(step);
    heldLinear_ += chassis->getLinearVelocity() - linear;
    heldAngular_ += chassis->getAngularVelocity() - angular;
    chassis->setLinearVelocity(linear);
    chassis->setAngularVelocity(angular);
    return;
  }
  // Kinematic chassis: the wheels still see the ground but push nothing.
  for (int i = 0; i < getNumWheels(); ++i) {
    updateWheelTransform(i, false);
    rayCast(m_wheelInfo[i]);
    m_wheelInfo[i].m_wheelsSuspensionForce = 0;
  }
}

// Bullet's step of the vehicle, but for the wheels' world transforms it works out first: those are
// only drawn (the world answers a wheel's pose itself, when asked), and each cost two turns' sines
// and cosines per wheel and step. The suspension, the pushes and the spin are Bullet's, operation
// for operation, so the car moves to the same bits.
void Vehicle::updateVehicle(btScalar step) {
  // Where each wheel's ray starts and points; the first ray's neighbours are gathered with them.
  for (int i = 0; i < getNumWheels(); ++i) updateWheelTransformsWS(m_wheelInfo[i], false);
  for (int i = 0; i < getNumWheels(); ++i) rayCast(m_wheelInfo[i]);
  updateSuspension(step);

  btRigidBody* chassis = getRigidBody();
  for (int i = 0; i < getNumWheels(); ++i) {
    const btWheelInfo& wheel = m_wheelInfo[i];
    btScalar suspensionForce = wheel.m_wheelsSuspensionForce;
    if (suspensionForce > wheel.m_maxSuspensionForce) suspensionForce = wheel.m_maxSuspensionForce;
    const btVector3 impulse = wheel.m_raycastInfo.m_contactNormalWS * suspensionForce * step;
    const btVector3 at = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
    chassis->applyImpulse(impulse, at);
  }

  updateFriction(step);

  for (int i = 0; i < getNumWheels(); ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    const btVector3 at = wheel.m_raycastInfo.m_hardPointWS - chassis->getCenterOfMassPosition();
    const btVector3 velocity = chassis->getVelocityInLocalPoint(at);
    if (wheel.m_raycastInfo.m_isInContact) {
      // The spin the ground gives: the speed along the rolling direction laid on the ground.
      const btMatrix3x3& basis = getChassisWorldTransform().getBasis();
      const int f = getForwardAxis();
      btVector3 forward(basis[0][f], basis[1][f], basis[2][f]);
      const btScalar along = forward.dot(wheel.m_raycastInfo.m_contactNormalWS);
      forward -= wheel.m_raycastInfo.m_contactNormalWS * along;
      wheel.m_deltaRotation = (forward.dot(velocity) * step) / wheel.m_wheelsRadius;
    }
    wheel.m_rotation += wheel.m_deltaRotation;
    wheel.m_deltaRotation *= btScalar(0.99);  // a wheel in the air slowly stops spinning
  }
}

void Vehicle::updateFriction(btScalar dt) {
  const int n = getNumWheels();
  int grounded = 0;
  for (int i = 0; i < n; ++i) {
    if (m_wheelInfo[i].m_raycastInfo.m_groundObject != nullptr) ++grounded;
  }
  if (grounded == 0) return;

  btRigidBody* chassis = getRigidBody();
  const btTransform& frame = chassis->getCenterOfMassTransform();
  const btVector3 up = frame.getBasis().getColumn(1);
  const btVector3 centre = frame.getOrigin();

  btAlignedObjectArray<Push>& pushes = pushes_;  // kept between steps: a step allocates nothing
  pushes.resize(n);

  for (int i = 0; i < n; ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    Push& push = pushes[i];
    push.forwardImpulse = 0;
    push.sideImpulse = 0;
    wheel.m_skidInfo = 1;
    if (wheel.m_raycastInfo.m_groundObject == nullptr) continue;

    // Rolling direction and axle of the steered wheel, laid on the ground.
    const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
    const btScalar s = sg::sin(wheel.m_steering);
    const btScalar c = sg::cos(wheel.m_steering);
    btVector3 axle = frame.getBasis() * btVector3(c, 0, -s);
    axle -= normal * normal.dot(axle);
    if (axle.length2() < SIMD_EPSILON) continue;
    axle.normalize();
    push.axle = axle;
    push.forward = axle.cross(normal);

    const btVector3& contact = wheel.m_raycastInfo.m_contactPointWS;
    const btVector3 velocity = chassis->getVelocityInLocalPoint(contact - centre);

    // Sideways: cancel the slip along the axle, the grounded wheels sharing the work.
    const btScalar sideMass = 1 / chassis->computeImpulseDenominator(contact, axle);
    btScalar side = -axle.dot(velocity) * sideMass / grounded;

    // Forward: the motor pushes; brake and rolling resistance only ever slow the rolling.
    const btScalar load = wheel.m_wheelsSuspensionForce;
    const btScalar forwardMass = 1 / chassis->computeImpulseDenominator(contact, push.forward);
    const btScalar stop = -push.forward.dot(velocity) * forwardMass / grounded;
    const btScalar hold = (wheel.m_brake + kRollingResistance * load) * dt;
    btScalar forward = wheel.m_engineForce * dt + btMax(-hold, btMin(stop, hold));

    // Friction ellipse: together the two pushes cannot exceed the tyre's grip.
    const Grip g = i < static_cast<int>(grip_.size()) ? grip_[i] : Grip{};
    const btScalar maxForward = load * dt * kTyreGrip * g.forward;
    const btScalar maxSide = load * dt * kTyreGrip * g.sideways;
    if (maxForward <= 0) forward = 0;
    if (maxSide <= 0) side = 0;
    const btScalar fx = maxForward > 0 ? forward / maxForward : 0;
    const btScalar fy = maxSide > 0 ? side / maxSide : 0;
    const btScalar usage = fx * fx + fy * fy;
    if (usage > 1) {
      const btScalar scale = 1 / btSqrt(usage);
      forward *= scale;
      side *= scale;
      wheel.m_skidInfo = scale;
    }
    push.forwardImpulse = forward;
    push.sideImpulse = side;
  }

  for (int i = 0; i < n; ++i) {
    const btWheelInfo& wheel = m_wheelInfo[i];
    const Push& push = pushes[i];
    btVector3 at = wheel.m_raycastInfo.m_contactPointWS - centre;
    if (push.forwardImpulse != 0) chassis->applyImpulse(push.forward * push.forwardImpulse, at);
    if (push.sideImpulse != 0) {
      // Side grip acts nearer the centre of mass's height, so hard turns lean the car less.
      at -= up * (up.dot(at) * (1 - wheel.m_rollInfluence));
      chassis->applyImpulse(push.axle * push.sideImpulse, at);
    }
  }
}

}  // namespace sg::bullet
