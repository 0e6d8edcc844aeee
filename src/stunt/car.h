#pragma once
// The player's stunt car: turns the driver input into wheel torques and steer angles every
// physics step, runs the nitrous boost and its camera zoom, keeps the visible tyres on the
// simulated wheels, counts checkpoints, respawns after a crash and reports the finish line and
// the end of the chances to the HUD. It only sets the physics inputs; the wheels move the car.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/math/animation_curve.h"
#include "platform/physics/physics_components.h"
#include "platform/scene3d/components.h"

class Car : public sg::Component {
 public:
  float maxTorque = 50.0f;
  float brakeForce = 0.0f;
  sg::Handle<sg::GameObject> centerOfMass;
  sg::Handle<sg::ParticleSystem> fire;
  // 0 and 1: front wheels (steered and driven); 2 and 3: rear wheels.
  std::vector<sg::Handle<sg::WheelCollider>> wheelColliders = std::vector<sg::Handle<sg::WheelCollider>>(4);
  std::vector<sg::Handle<sg::GameObject>> tireMeshes = std::vector<sg::Handle<sg::GameObject>>(4);
  static sg::Handle<Car> Static;
  sg::Handle<sg::Rigidbody> m_rigidBody;
  float steer = 0.0f;
  float accelerate = 0.0f;
  int boostervalue = 0;
  float speedLimit = 0.0f;
  float carDotProduct = 0.0f;
  // Steer angle at curve value 0; the designer knows it as "start" (the name of the set-up hook
  // in C++, hence the longer member name).
  float startAngle = 0.0f;
  float End = 0.0f;
  float Lerpvalue = 0.0f;
  sg::AnimationCurve steerCurve;
  bool doOnce = true;
  static int checkPointCount;
  float speedBoostChange = 0.1f;

  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onCollisionEnter(const sg::Collision& collision) override;
  void onCollisionExit(const sg::Collision& collision) override;
  void onTriggerEnter(const sg::Handle<sg::Collider>& other) override;

  // Puts the car on the checkpoint of the current count and lets it land 0.1 s later.
  void ResetCarStateToStart();

 private:
  friend struct CarRegistration;

  // Scene parts the car cannot do without; each is reported once per car when missing.
  enum Missing : uint32_t {
    kNoInput = 1u,
    kNoHud = 2u,
    kNoSound = 4u,
    kNoRigidbody = 8u,
    kNoGameController = 16u,
    kNoCheckpoints = 32u,
    kDeadCheckpoint = 64u
  };

  void FallDowntoGround();
  void UpdateMeshesPositions();
  void finish();
  void setFire(bool on);
  void stopAllMotors();
  sg::WheelCollider* wheel(std::size_t i) const;
  void reportOnce(Missing what, std::string_view line);

  float turnAngle_ = 0.0f;
  sg::Handle<sg::Camera> carCam_;
  float TargetCameraFov_ = 75.0f;
  float originalCamFov_ = 0.0f;
  float finalAngle_ = 0.0f;
  float lastTimeIncrease_ = 0.0f;
  bool checkedChances_ = false;
  uint32_t reported_ = 0;
};
