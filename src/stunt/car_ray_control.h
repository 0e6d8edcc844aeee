#pragma once
// Keeps the stunt car upright: a ray below the car tells ground from air, the body is eased
// toward its upright pose, the doors open while it flies, and contacts make a sound and sparks.
#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_components.h"
#include "platform/scene3d/components.h"

class Car;

class CarRayControl : public sg::Component {
 public:
  bool carInAir = false;
  sg::Handle<sg::Animator> Playeranimator;
  sg::TemplateRef hitParticlePrefab;

  void start() override;
  void update() override;
  void onCollisionEnter(const sg::Collision& collision) override;

  static constexpr float kRayLength = 5.0f;
  static constexpr float kDoorCloseDelay = 1.5f;
  static constexpr float kAirSlerp = 0.31f;    // per frame
  static constexpr float kGroundSlerp = 0.3f;  // per frame
  static constexpr float kHitSoundGuard = 0.5f;
  static constexpr float kSparkLifetime = 2.0f;

 private:
  friend struct CarRayControlRegistration;
  sg::Quaternion uprightRotation() const;

  sg::Handle<sg::Rigidbody> rigidbody_;
  sg::Handle<Car> carControl_;
  float lastOpenTime_ = 0.0f;
  float lastHitSoundTime_ = 0.0f;
};
