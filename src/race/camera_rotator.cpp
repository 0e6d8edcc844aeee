/*
 * Each frame adds speed times frame time to the yaw: at 3 degrees per second, a 0.02 s frame turns
 * the object 0.06 degrees.
 */
#include "race/camera_rotator.h"

#include "platform/core/time.h"
#include "platform/core/type_registry.h"

SG_COMPONENT(CameraRotator) { t.field("speed", &CameraRotator::speed).field("_transform", &CameraRotator::_transform); }

void CameraRotator::update() {
  const float angle = speed * time().deltaTime();
  sg::GameObject* target = _transform.get();
  sg::Transform& turned = target ? target->transform() : transform();
  turned.rotate(sg::Vector3(0.0f, angle, 0.0f), sg::Space::Self);
}
