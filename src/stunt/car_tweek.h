#pragma once
// Caps the car's vertical speed, for a scene to bind where a level needs tamer jumps.
#include "platform/core/component.h"
#include "platform/physics/physics_components.h"

class CarTweek : public sg::Component {
 public:
  float limit = 1.0f;  // largest allowed vertical speed, m/s

  void start() override;
  void rigidbodyfunction();

 private:
  sg::Handle<sg::Rigidbody> carRigidBody_;
};
