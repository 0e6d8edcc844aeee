#include "stunt/car_ray_control.h"

#include <string>

#include "audio/sound_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "stunt/car.h"

struct CarRayControlRegistration {
  static void describe(sg::TypeBuilder<CarRayControl>& t) {
    t.field("carInAir", &CarRayControl::carInAir)
        .field("Playeranimator", &CarRayControl::Playeranimator)
        .field("hitParticlePrefab", &CarRayControl::hitParticlePrefab)
        .field("rigidbody", &CarRayControl::rigidbody_)
        .field("carControl", &CarRayControl::carControl_)
        .field("lastOpenTime", &CarRayControl::lastOpenTime_)
        .field("lastHitSoundTime", &CarRayControl::lastHitSoundTime_);
  }
};

SG_COMPONENT(CarRayControl) { CarRayControlRegistration::describe(t); }

void CarRayControl::start() {
  rigidbody_ = gameObject().getComponent<sg::Rigidbody>();
  carControl_ = gameObject().getComponent<Car>();
  if (SoundController* sound = SoundController::Static.get()) sound->playSoundFromName("start");
}

// Pitch and roll gone, heading kept.
sg::Quaternion CarRayControl::uprightRotation() const {
  return sg::Quaternion::fromEuler(0.0f, transform().rotation().heading(), 0.0f);
}

void CarRayControl::update() {
  const float now = time().timeSinceLevelLoad();
  // The car's own body would always answer the ray.
  const bool groundBelow =
      sg::raycast(*this, transform().position(), sg::Vector3::down(), kRayLength, nullptr, rigidbody_.get());

  sg::Animator* animator = Playeranimator.get();
  if (groundBelow) {
    carInAir = false;
    // The doors close only once the car has been back on the ground for a moment.
    if (now - lastOpenTime_ > kDoorCloseDelay) {
      if (animator) animator->setBool("doorState", false);
      lastOpenTime_ = now;
    }
  } else {
    carInAir = true;
    if (animator) animator->setBool("doorState", true);
    lastOpenTime_ = now;
  }

  sg::Rigidbody* body = rigidbody_.get();
  if (!body) return;
  if (carInAir) {
    // A front wheel still on a ramp edge means the car is not really flying yet.
    bool wheelZeroGrounded = false;
    if (Car* car = carControl_.get(); car && !car->wheelColliders.empty())
      if (sg::WheelCollider* wheel = car->wheelColliders[0].get()) wheelZeroGrounded = wheel->isGrounded();
    if (!wheelZeroGrounded) body->setRotation(sg::slerp(body->rotation(), uprightRotation(), kAirSlerp));
    return;
  }
  body->setRotation(sg::slerp(body->rotation(), uprightRotation(), kGroundSlerp));
}

void CarRayControl::onCollisionEnter(const sg::Collision& collision) {
  const float now = time().timeSinceLevelLoad();
  // A crash makes a burst of contacts; one bang and one set of sparks is enough.
  if (now - lastHitSoundTime_ <= kHitSoundGuard) return;
  if (SoundController* sound = SoundController::Static.get()) sound->playSoundFromName("carHit");
  lastHitSoundTime_ = now;

  // Crossing the finish line is a contact too, but it should not throw sparks.
  if (collision.other && collision.other->name().find("Finish") != std::string::npos) return;
  if (hitParticlePrefab.empty()) return;
  for (const sg::ContactPoint3& contact : collision.contacts)
    if (sg::GameObject* spark = instantiate(hitParticlePrefab, contact.point, sg::Quaternion::identity()))
      destroy(*spark, kSparkLifetime);
}
