#pragma once
// Stuck-car rescue and skid-mark switch. Sits on a direct child of the car's root: when the car
// has not had all four wheels down for long enough, it is put back on the level's start pose.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_components.h"

class IsWheelsOnGround : public sg::Component {
 public:
  std::vector<sg::Handle<sg::WheelCollider>> colliders;  // the car's four wheels
  sg::Handle<sg::GameObject> StartPoin;                  // the object tagged "StartPoint"
  sg::Handle<sg::GameObject> Skidmarks;

  void start() override;
  void update() override;

  static constexpr float kTickPerFrame = 0.3f;
  static constexpr float kRescueTicks = 100.0f;

  bool allWheelsGrounded() const;

 private:
  friend struct IsWheelsOnGroundRegistration;
  float timeTicks_ = 0.0f;
  bool isstartpointonce_ = false;
};
