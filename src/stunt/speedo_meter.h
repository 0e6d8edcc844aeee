#pragma once
// The HUD's speedometer needle: forward speed of the car, trembling at the top of the dial.
#include <random>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_components.h"

class SpeedoMeter : public sg::Component {
 public:
  sg::Handle<sg::GameObject> needle;
  // Set by the designer for the dial's artwork; carGoingspeed is the speed shown last frame.
  float speedMutlipler = 0.0f;  // needle degrees per m/s
  float carGoingspeed = 0.0f;
  sg::Handle<sg::Rigidbody> carRigidBody;

  void update() override;

  static constexpr float kTopSpeed = 62.0f;

 private:
  void UpdateSpeedoMeter();

  // Fixed seed: the needle's tremble repeats run to run.
  std::mt19937 tremble_{20240611u};
};
