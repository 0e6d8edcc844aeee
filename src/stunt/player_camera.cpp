#include "stunt/player_camera.h"

#include "platform/core/type_registry.h"
#include "platform/math/quaternion.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

sg::Handle<PlayerCamera> PlayerCamera::Static;

struct PlayerCameraRegistration {
  static void describe(sg::TypeBuilder<PlayerCamera>& t) {
    t.field("targetTrans", &PlayerCamera::targetTrans)
        .field("thisTransform", &PlayerCamera::thisTransform)
        .field("OffectTypes", &PlayerCamera::OffectTypes)
        .field("camRotations", &PlayerCamera::camRotations)
        .field("offset", &PlayerCamera::offset)
        .staticField("Static", &PlayerCamera::Static)
        .field("justOnce", &PlayerCamera::justOnce_)
        .field("speed", &PlayerCamera::speed_)
        .field("camIndex", &PlayerCamera::camIndex)
        .method("ChangeCamera", &PlayerCamera::ChangeCamera)
        .method("disableScript", &PlayerCamera::disableScript);
  }
};

SG_COMPONENT(PlayerCamera) { PlayerCameraRegistration::describe(t); }

void PlayerCamera::start() {
  camIndex = prefs().getInt(keys::kPlayerCam, camIndex);
  // A stored view this level does not have (another level's camera had more views, or the store
  // was edited) falls back to the first view rather than leaving the camera without one.
  if (camIndex < 0 || camIndex >= static_cast<int>(OffectTypes.size())) camIndex = 0;
  Static = this;
  speed_ = kDriftSpeed;
}

void PlayerCamera::lateUpdate() {
  const auto index = static_cast<std::size_t>(camIndex);
  if (camIndex >= 0 && index < OffectTypes.size()) offset = sg::moveTowards(offset, OffectTypes[index], kOffsetStep);

  sg::GameObject* cam = thisTransform.get();
  if (!cam) return;
  sg::Transform& camT = cam->transform();
  if (camIndex >= 0 && index < camRotations.size())
    camT.setRotation(sg::nlerp(camT.rotation(), view_.of(camRotations[index]), kTurnRate));

  if (sg::GameObject* target = targetTrans.get()) {
    camT.setPosition(target->transform().position() + offset);
    return;
  }
  // The car is gone (destroyed in a crash): carry on a little, then stand still.
  camT.translate(sg::Vector3{0.0f, 0.0f, speed_});
  if (!justOnce_) {
    justOnce_ = true;
    invoke("disableScript", kDriftTime);
  }
}

void PlayerCamera::ChangeCamera() {
  camIndex = progress::saturatedAdd(camIndex, 1);
  prefs().setInt(keys::kPlayerCam, camIndex);
  if (camIndex > static_cast<int>(OffectTypes.size()) - 1) {
    camIndex = 0;
    prefs().setInt(keys::kPlayerCam, 0);
  }
}

void PlayerCamera::disableScript() { speed_ = 0.0f; }
