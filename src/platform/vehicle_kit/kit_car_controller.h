#pragma once
// The vehicle kit's car: turns the player's throttle, brake and steering into wheel torques and
// steer angles on the physics facade. The player drives with the arrow keys or W/A/S/D, or with
// the on-screen joystick (the "Horizontal" axis) and two on-screen pedals (`KitPedal`).
//
// A vehicle drives only while `canControl` (the drive permission) is true; without it the
// brakes hold it where it stands. Its object carries the Rigidbody: setting that body kinematic
// freezes the vehicle.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_components.h"

namespace sg {

// An on-screen pedal: held while a pointer is down on it.
class KitPedal : public Component {
 public:
  enum class Kind { Gas, Brake };
  Kind pedal = Kind::Gas;

  void onEnable() override;
  void onDisable() override;
  void onPointerDown(const PointerEvent&) override { held_ = true; }
  void onPointerUp(const PointerEvent&) override { held_ = false; }
  bool held() const { return held_ && isActiveAndEnabled(); }

  // Whether any shown pedal of this kind in the program of `services` is held.
  static bool anyHeld(Services& services, Kind kind);

 private:
  bool held_ = false;
};

class KitCarController : public Component {
 public:
  enum class Drive { Front, Rear, All };

  // 0 front left, 1 front right, 2 rear left, 3 rear right. The front pair steers.
  std::vector<Handle<WheelCollider>> wheels = std::vector<Handle<WheelCollider>>(4);
  // Visible tyres kept on the simulated wheels; optional.
  std::vector<Handle<GameObject>> wheelMeshes = std::vector<Handle<GameObject>>(4);
  Handle<GameObject> centerOfMass;  // optional: its local position becomes the body's
  Drive drive = Drive::Rear;
  float motorTorque = 1500.0f;       // N·m at full throttle, shared by the driven wheels
  float brakeTorque = 3000.0f;       // N·m per wheel at full brake
  float topSpeed = 25.0f;            // m/s forward; the engine stops pushing above it
  float reverseSpeed = 6.0f;         // m/s backward
  float maxSteerAngle = 32.0f;       // degrees, at rest
  float highSpeedSteerAngle = 9.0f;  // degrees, at top speed
  float steerSpeed = 160.0f;         // degrees per second the front wheels turn
  float downforce = 2.0f;            // N per (m/s)^2, presses the vehicle onto the road
  bool canControl = false;           // the drive permission

  // What the controller read and did in its last step.
  float throttleInput = 0.0f;  // 0..1
  float brakeInput = 0.0f;     // 0..1
  float steerInput = 0.0f;     // -1 left .. 1 right
  float forwardSpeed = 0.0f;   // m/s, negative when rolling backwards
  float steerAngle = 0.0f;     // degrees applied to the front wheels

  void start() override;
  void fixedUpdate() override;
  void update() override;

  Rigidbody* body() const;
  // Throttle, brake and steering as the player holds them now.
  void readInput();

 private:
  WheelCollider* wheel(std::size_t i) const;
  bool driven(std::size_t i) const;
  void applyAll(float motorPerWheel, float brake);

  mutable Handle<Rigidbody> body_;  // the Rigidbody on this object, found once
};

}  // namespace sg
