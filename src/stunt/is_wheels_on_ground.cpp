#include "stunt/is_wheels_on_ground.h"

#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"

struct IsWheelsOnGroundRegistration {
  static void describe(sg::TypeBuilder<IsWheelsOnGround>& t) {
    t.field("colliders", &IsWheelsOnGround::colliders)
        .field("timeTicks", &IsWheelsOnGround::timeTicks_)
        .field("StartPoin", &IsWheelsOnGround::StartPoin)
        .field("Skidmarks", &IsWheelsOnGround::Skidmarks)
        .field("isstartpointonce", &IsWheelsOnGround::isstartpointonce_);
  }
};

SG_COMPONENT(IsWheelsOnGround) { IsWheelsOnGroundRegistration::describe(t); }

void IsWheelsOnGround::start() { StartPoin = scenes().findWithTag("StartPoint"); }

// A car needs four wheels to count as standing; a missing one is a wheel in the air.
bool IsWheelsOnGround::allWheelsGrounded() const {
  if (colliders.size() < 4) return false;
  for (std::size_t k = 0; k < 4; ++k) {
    const sg::WheelCollider* wheel = colliders[k].get();
    if (!wheel || !wheel->isGrounded()) return false;
  }
  return true;
}

void IsWheelsOnGround::update() {
  sg::GameObject* skids = Skidmarks.get();
  if (allWheelsGrounded()) {
    if (skids) skids->setActive(true);
    timeTicks_ = 0.0f;
  } else {
    if (skids) skids->setActive(false);
    timeTicks_ += kTickPerFrame;
  }

  if (timeTicks_ > kRescueTicks) isstartpointonce_ = true;

  // The counter is left running: the car keeps being put back until it stands on all four.
  if (isstartpointonce_) {
    sg::GameObject* startPose = StartPoin.get();
    sg::GameObject* car = gameObject().parent();
    if (startPose && car) {
      car->transform().setPosition(startPose->transform().position());
      car->transform().setRotation(startPose->transform().localRotation());
    }
    isstartpointonce_ = false;
  }
}
