#pragma once
// A camera with several designer views (offset and rotation each), cycled with the camera
// button; the chosen view is kept in "playerCam". When the car is gone it drifts on briefly.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class PlayerCamera : public sg::Component {
 public:
  static sg::Handle<PlayerCamera> Static;

  sg::Handle<sg::GameObject> targetTrans;
  sg::Handle<sg::GameObject> thisTransform;
  std::vector<sg::Vector3> OffectTypes;   // offset from the target, per view
  std::vector<sg::Vector3> camRotations;  // world Euler angles, per view
  sg::Vector3 offset;                     // glides toward the chosen view's offset
  int camIndex = 0;

  void start() override;
  void lateUpdate() override;

  void ChangeCamera();
  void disableScript();

  static constexpr float kOffsetStep = 0.05f;  // units per frame
  static constexpr float kTurnRate = 0.05f;    // share of the remaining turn per frame
  static constexpr float kDriftSpeed = 0.2f;   // units per frame
  static constexpr float kDriftTime = 0.4f;

  float driftSpeed() const { return speed_; }

 private:
  friend struct PlayerCameraRegistration;
  bool justOnce_ = false;
  float speed_ = kDriftSpeed;
  sg::EulerRotation view_;  // of the view's camRotations entry
};
