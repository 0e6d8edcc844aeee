/*
 * Every physics step compares the suspension travel of two wheels and applies opposite forces to
 * the car body at their positions. The body is looked up once at the start, on the object tagged
 * "Player"; without it or either wheel the step does nothing.
 */
#include "stunt/anti_roll_wheels.h"

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"

struct AntiRollWheelsRegistration {
  static void describe(sg::TypeBuilder<AntiRollWheels>& t) {
    t.field("WheelL", &AntiRollWheels::WheelL)
        .field("WheelR", &AntiRollWheels::WheelR)
        .field("AntiRoll", &AntiRollWheels::AntiRoll)
        .field("carRigidBody", &AntiRollWheels::carRigidBody_);
  }
};

SG_COMPONENT(AntiRollWheels) { AntiRollWheelsRegistration::describe(t); }

void AntiRollWheels::start() {
  if (sg::GameObject* player = scenes().findWithTag("Player")) carRigidBody_ = player->getComponent<sg::Rigidbody>();
}

float AntiRollWheels::travel(const sg::WheelCollider& wheel, bool* grounded) {
  sg::WheelHit hit;
  *grounded = wheel.getGroundHit(hit);
  if (!*grounded) return 1.0f;
  // The wheel object sits at the top of its suspension.
  const sg::Vector3 local = wheel.transform().inverseTransformPoint(hit.point);
  // With radius 0.35, suspension distance 0.2 and ground contact 0.45 below the wheel object,
  // travel is (0.45 - 0.35) / 0.2 = 0.5.
  return (-local.y - wheel.radius()) / wheel.suspensionDistance();
}

void AntiRollWheels::fixedUpdate() {
  sg::Rigidbody* body = carRigidBody_.get();
  sg::WheelCollider* left = WheelL.get();
  sg::WheelCollider* right = WheelR.get();
  if (!body || !left || !right) return;

  bool groundedL = false;
  bool groundedR = false;
  const float travelL = travel(*left, &groundedL);
  const float travelR = travel(*right, &groundedR);
  // Travel of 0.3 left and 0.7 right gives -2000 at the default strength: the left side is pushed
  // up and the right side down. A wheel off the ground gets no force.
  const float antiRollForce = (travelL - travelR) * AntiRoll;

  if (groundedL) body->addForceAtPosition(left->transform().up() * -antiRollForce, left->transform().position());
  if (groundedR) body->addForceAtPosition(right->transform().up() * antiRollForce, right->transform().position());
}
