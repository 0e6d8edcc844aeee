#pragma once
// The anti-roll bar of one axle: pushes the more compressed wheel's side up and the other down,
// so the car leans less in turns and on banked blocks.
#include "platform/core/component.h"
#include "platform/physics/physics_components.h"

class AntiRollWheels : public sg::Component {
 public:
  sg::Handle<sg::WheelCollider> WheelL;
  sg::Handle<sg::WheelCollider> WheelR;
  float AntiRoll = 5000.0f;  // force per unit of travel difference

  void start() override;
  void fixedUpdate() override;

  // Suspension travel of a wheel: 0 fully compressed, 1 fully extended (also when airborne).
  static float travel(const sg::WheelCollider& wheel, bool* grounded);

 private:
  friend struct AntiRollWheelsRegistration;
  sg::Handle<sg::Rigidbody> carRigidBody_;
};
