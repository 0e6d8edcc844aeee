/*
 * Turns the wing each frame toward the angles liftWings selects, starting from its current pose,
 * so the flag may flip midway.
 */
#include "stunt/wing_control.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/math/quaternion.h"

SG_COMPONENT(wingControl) {
  t.field("targetRotationAngle", &wingControl::targetRotationAngle)
      .field("originalRotationAngle", &wingControl::originalRotationAngle)
      .field("liftSpeed", &wingControl::liftSpeed)
      .field("liftWings", &wingControl::liftWings);
}

void wingControl::update() {
  const sg::Vector3& target = liftWings ? targetRotationAngle : originalRotationAngle;
  sg::Transform& t = transform();
  // The factor is a share of the remaining turn: 0.02 s at speed 2 covers 4 percent.
  t.setLocalRotation(sg::slerp(t.localRotation(), target_.of(target), time().deltaTime() * liftSpeed));
}
