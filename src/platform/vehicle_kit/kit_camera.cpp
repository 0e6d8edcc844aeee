/*
 * Moves a camera toward a place behind and above its target, closing part of the gap on each
 * lateUpdate, then turns it to the target. The place is recomputed from the target's current pose,
 * so the camera's own position is the only motion state.
 */
#include "platform/vehicle_kit/kit_camera.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/math/float_functions.h"

namespace sg {

SG_COMPONENT(KitCamera) {
  t.field("target", &KitCamera::target)
      .field("distance", &KitCamera::distance)
      .field("height", &KitCamera::height)
      .field("lookHeight", &KitCamera::lookHeight)
      .field("positionDamping", &KitCamera::positionDamping);
}

Vector3 KitCamera::wantedPosition(const GameObject& car) const {
  // Behind the vehicle along its heading, whatever its pitch and roll.
  Vector3 back = car.transform().forward();
  back.y = 0.0f;
  // A vehicle pointing straight up or down has almost no level heading left, so world forward
  // stands in.
  back = back.sqrMagnitude() > 1e-6f ? back.normalized() : Vector3::forward();
  return car.transform().position() - back * distance + Vector3::up() * height;
}

void KitCamera::SetPlayerCar(GameObject* car) {
  target = car;
  if (car == nullptr) return;
  transform().setPosition(wantedPosition(*car));
  transform().lookAt(car->transform().position() + Vector3::up() * lookHeight);
}

void KitCamera::lateUpdate() {
  const GameObject* car = target.get();
  if (car == nullptr) return;
  const float dt = time().deltaTime();
  // Exponential easing keeps the pace independent of frame length: damping 6 at 1/60 s closes
  // about 9.5% of the gap.
  const float share = 1.0f - sg::exp(-positionDamping * dt);
  const Vector3 now = transform().position();
  transform().setPosition(now + (wantedPosition(*car) - now) * share);
  transform().lookAt(car->transform().position() + Vector3::up() * lookHeight);
}

}  // namespace sg
