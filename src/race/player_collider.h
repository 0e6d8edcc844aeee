#pragma once
// On every race vehicle, on the object that carries its colliders: tells the race manager about
// checkpoints, the finish line, coins and fire it drives into, and about leaving the world bounds.
#include "platform/core/component.h"

class PlayerCollider : public sg::Component {
 public:
  void onTriggerEnter(const sg::Handle<sg::Collider>& other) override;
  void onCollisionExit(const sg::Collision& collision) override;

 private:
  bool leftBounds_ = false;  // this vehicle has already been reported off the course
};
