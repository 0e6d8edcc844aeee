#pragma once
// Chase camera behind the player's car; dragging swings it, and the horizontal drag also turns
// the car.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class CameraFollow : public sg::Component {
 public:
  float rotateSpeed = 5.0f;                // degrees per second per unit of drag
  sg::Handle<sg::GameObject> targetTrans;  // first offset only; then the "Player" object

  void start() override;
  void lateUpdate() override;

 private:
  friend struct CameraFollowRegistration;
  sg::Vector3 offset_;  // target position minus camera position, taken at start
};
