/*
 * Each frame projects the car's velocity on its forward direction, limits the result to the dial
 * and turns the needle to it. Without a body it returns early and the needle keeps its angle.
 */
#include "stunt/speedo_meter.h"

#include "platform/core/type_registry.h"
#include "platform/math/math_util.h"

SG_COMPONENT(SpeedoMeter) {
  t.field("needle", &SpeedoMeter::needle)
      .field("speedMutlipler", &SpeedoMeter::speedMutlipler)
      .field("carGoingspeed", &SpeedoMeter::carGoingspeed)
      .field("carRigidBody", &SpeedoMeter::carRigidBody);
}

void SpeedoMeter::update() { UpdateSpeedoMeter(); }

void SpeedoMeter::UpdateSpeedoMeter() {
  sg::Rigidbody* body = carRigidBody.get();
  if (!body) return;
  float speed = sg::dot(body->velocity(), body->transform().forward());
  // 0 or 1, drawn every frame, so the needle shakes between 62 and 63 at full speed.
  const int tremble = static_cast<int>(tremble_() % 2u);
  // Reversing gives a negative projection, which shows as 0; 70 shows as 62 or 63.
  speed = sg::clamp(speed, 0.0f, kTopSpeed + static_cast<float>(tremble));
  carGoingspeed = speed;
  if (sg::GameObject* n = needle.get())
    n->transform().setRotation(sg::Quaternion::fromEuler(0.0f, 0.0f, -speed * speedMutlipler));
}
