#pragma once
// Eases a wing part of the car model between its folded and lifted pose.
#include "platform/core/component.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

class wingControl : public sg::Component {
 public:
  sg::Vector3 targetRotationAngle;    // local Euler angles of the lifted wing
  sg::Vector3 originalRotationAngle;  // local Euler angles of the folded wing
  float liftSpeed = 2.0f;             // per second
  bool liftWings = false;

  void update() override;

 private:
  sg::EulerRotation target_;
};
