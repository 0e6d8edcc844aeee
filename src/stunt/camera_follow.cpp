/*
 * Places the camera at a fixed offset from the player's car and looks at it, after the frame's
 * updates. Mouse movement across turns the car itself, and the camera follows through the car's
 * heading.
 */
#include "stunt/camera_follow.h"

#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/math/quaternion.h"

struct CameraFollowRegistration {
  static void describe(sg::TypeBuilder<CameraFollow>& t) {
    t.field("rotateSpeed", &CameraFollow::rotateSpeed)
        .field("offset", &CameraFollow::offset_)
        .field("targetTrans", &CameraFollow::targetTrans);
  }
};

SG_COMPONENT(CameraFollow) { CameraFollowRegistration::describe(t); }

void CameraFollow::start() {
  // Points from camera to target, which is why lateUpdate subtracts the rotated offset. It is
  // taken once, from the target set at the start, and kept for later cars.
  if (sg::GameObject* target = targetTrans.get()) offset_ = target->transform().position() - transform().position();
}

void CameraFollow::lateUpdate() {
  // Follows whatever car is the player now (respawns and swaps included).
  targetTrans = scenes().findWithTag("Player");
  sg::GameObject* target = targetTrans.get();
  if (!target) return;

  const float dt = time().deltaTime();
  const float yaw = input().getAxis("Mouse X") * rotateSpeed * dt;
  const float roll = input().getAxis("Mouse Y") * rotateSpeed * dt;

  sg::Transform& targetT = target->transform();
  targetT.rotate(sg::Vector3{0.0f, yaw, 0.0f});

  // Reads the heading after the rotation above, so this frame's turn is already included.
  const sg::Quaternion rotation = sg::Quaternion::fromEuler(0.0f, targetT.rotation().heading(), roll);
  transform().setPosition(targetT.position() - rotation * offset_);
  transform().lookAt(targetT);
}
