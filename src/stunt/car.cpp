#include "stunt/car.h"

#include "ghost/ghosts.h"

#include <string>

#include "audio/sound_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/math/math_util.h"
#include "progress/total_coins.h"
#include "stunt/game_controller.h"
#include "stunt/ingame_ui_control.h"
#include "stunt/input_controller.h"

sg::Handle<Car> Car::Static;
int Car::checkPointCount = 0;

// Reaches the private working fields and the delayed landing for the registry.
struct CarRegistration {
  static void describe(sg::TypeBuilder<Car>& t) {
    t.field("maxTorque", &Car::maxTorque)
        .field("brakeForce", &Car::brakeForce)
        .field("centerOfMass", &Car::centerOfMass)
        .field("fire", &Car::fire)
        .field("wheelColliders", &Car::wheelColliders)
        .field("tireMeshes", &Car::tireMeshes)
        .staticField("Static", &Car::Static)
        .field("m_rigidBody", &Car::m_rigidBody)
        .field("steer", &Car::steer)
        .field("accelerate", &Car::accelerate)
        .field("boostervalue", &Car::boostervalue)
        .field("speedLimit", &Car::speedLimit)
        .field("carDotProduct", &Car::carDotProduct)
        .field("start", &Car::startAngle)
        .field("End", &Car::End)
        .field("Lerpvalue", &Car::Lerpvalue)
        .field("turnAngle", &Car::turnAngle_)
        .field("carCam", &Car::carCam_)
        .field("TargetCameraFov", &Car::TargetCameraFov_)
        .field("originalCamFov", &Car::originalCamFov_)
        .field("finalAngle", &Car::finalAngle_)
        .field("steerCurve", &Car::steerCurve)
        .field("doOnce", &Car::doOnce)
        .staticField("checkPointCount", &Car::checkPointCount)
        .field("lastTimeIncrease", &Car::lastTimeIncrease_)
        .field("speedBoostChange", &Car::speedBoostChange)
        .field("checkedChances", &Car::checkedChances_)
        .method("ResetCarStateToStart", &Car::ResetCarStateToStart)
        .method("FallDowntoGround", &Car::FallDowntoGround);
  }
};

SG_COMPONENT(Car) { CarRegistration::describe(t); }

namespace {
bool contains(const std::string& name, std::string_view part) { return name.find(part) != std::string::npos; }
}  // namespace

sg::WheelCollider* Car::wheel(std::size_t i) const {
  return i < wheelColliders.size() ? wheelColliders[i].get() : nullptr;
}

void Car::reportOnce(Missing what, std::string_view line) {
  if (reported_ & what) return;
  reported_ |= what;
  log().line(line);
}

void Car::setFire(bool on) {
  if (sg::ParticleSystem* p = fire.get()) p->setEmission(on);
}

void Car::stopAllMotors() {
  for (std::size_t i = 0; i < 4; ++i)
    if (sg::WheelCollider* w = wheel(i)) w->setMotorTorque(0.0f);
}

void Car::start() {
  // The checkpoint count is class-wide and outlives the level; every new run (a level loaded or
  // reloaded) starts from the level's first checkpoint.
  checkPointCount = 0;

  sg::Rigidbody* rb = gameObject().getComponent<sg::Rigidbody>();
  m_rigidBody = rb;
  if (rb != nullptr) {
    if (sg::GameObject* com = centerOfMass.get()) rb->setCenterOfMass(com->transform().localPosition());
  }
  Static = this;
  sg::Camera* cam = sg::Camera::main(scenes());
  carCam_ = cam;
  if (cam != nullptr) originalCamFov_ = cam->fieldOfView;
  // Every run is recorded, for the level's ghost should it set a new best.
  GhostRecorder* recorder = ghost::startRun(*this, &gameObject(), scenes().activeSceneName(), 0);
  recorder->follow(&gameObject(), tireMeshes);
  const sg::Handle<Car> self(this);
  recorder->nitrous = [self] { return self && self->boostervalue > 1; };
}

void Car::update() { UpdateMeshesPositions(); }

void Car::UpdateMeshesPositions() {
  for (std::size_t i = 0; i < 4; ++i) {
    sg::WheelCollider* w = wheel(i);
    sg::GameObject* mesh = i < tireMeshes.size() ? tireMeshes[i].get() : nullptr;
    if (w == nullptr || mesh == nullptr) continue;
    sg::Vector3 position;
    sg::Quaternion rotation;
    w->getWorldPose(position, rotation);
    mesh->transform().setPositionAndRotation(position, rotation);
  }
}

void Car::fixedUpdate() {
  InputController* in = InputController::Static.get();
  Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get();
  SoundController* sound = SoundController::Static.get();
  sg::Rigidbody* rb = m_rigidBody.get();
  // Without its driver input, HUD, sound or body the car cannot drive: it says so once and
  // stays where it is instead of running on half a model.
  if (in == nullptr || hud == nullptr || sound == nullptr || rb == nullptr) {
    if (in == nullptr) reportOnce(kNoInput, "Car: no driver input in the scene; staying put");
    if (hud == nullptr) reportOnce(kNoHud, "Car: no HUD in the scene; staying put");
    if (sound == nullptr) reportOnce(kNoSound, "Car: no sound controller in the scene; staying put");
    if (rb == nullptr) reportOnce(kNoRigidbody, "Car: no rigid body on the car; staying put");
    stopAllMotors();
    return;
  }

  const float dt = time().deltaTime();
  sg::Camera* cam = carCam_.get();
  const sg::Vector3 forward = transform().forward();

  // 1. Steering input.
  steer = in->HorizontalAxis;

  // 2. Nitrous boost: runs while requested and the tank holds more than 0.1.
  if (in->isbooster && hud->nitrousEnergy > 0.1f) {
    accelerate = 1.0f;
    boostervalue = 2;
    rb->addVelocityChange(forward * speedBoostChange);
    if (hud->nitrousEnergy > 0.0f) hud->nitrousEnergy = hud->nitrousEnergy + (hud->nitrousReduceCount / -300.0f) * dt;
    setFire(true);
    sound->playNitrousSound();
    if (cam != nullptr) cam->fieldOfView = sg::lerp(cam->fieldOfView, TargetCameraFov_, 2.0f * dt);
  } else {
    setFire(false);
    sound->stopNitrousSound();
    boostervalue = 1;
    if (cam != nullptr) cam->fieldOfView = sg::lerp(cam->fieldOfView, originalCamFov_, 3.0f * dt);
  }

  // 3. Forward speed, signed.
  carDotProduct = sg::dot(rb->velocity(), forward);
  Lerpvalue = carDotProduct;

  // 4. Motor-sound pitch.
  sound->pichvolume = sg::clamp(accelerate * (carDotProduct / 3.0f + 1.0f), -1.0f, 1.0f);

  // 5-6. Speed-dependent steer limit, applied to the front wheels only.
  turnAngle_ = sg::lerp(startAngle, End, steerCurve.evaluate(Lerpvalue));
  finalAngle_ = turnAngle_ * steer * static_cast<float>(boostervalue);
  for (std::size_t i = 0; i < 2; ++i)
    if (sg::WheelCollider* w = wheel(i)) w->setSteerAngle(finalAngle_);

  // 7. Forward speed again, for the torque and throttle rules.
  carDotProduct = sg::dot(rb->velocity(), forward);

  // 8. Front-wheel drive; at or above the limit a reverse torque pulls the car back under it.
  for (std::size_t i = 0; i < 2; ++i) {
    sg::WheelCollider* w = wheel(i);
    if (w == nullptr) continue;
    if (carDotProduct < speedLimit)
      w->setMotorTorque(maxTorque * accelerate * static_cast<float>(boostervalue));
    else
      w->setMotorTorque(-(maxTorque * static_cast<float>(boostervalue)));
  }

  // 9. Throttle rules, first match only.
  if (accelerate < 0.0f) {
    transform().rotate(sg::Vector3::up(), steer / -3.0f, sg::Space::Self);
    sg::WheelCollider* front = wheel(0);
    if (carDotProduct > 1.0f && front != nullptr && front->isGrounded()) rb->setVelocity(sg::Vector3::zero());
  } else if (accelerate > 0.1f && carDotProduct < 1.0f) {
    rb->addVelocityChange(forward);  // a kick of 1 m/s per step until the car rolls
  } else if (accelerate == 0.0f) {
    for (std::size_t i = 0; i < 2; ++i) {
      if (sg::WheelCollider* w = wheel(i)) {
        w->setMotorTorque(0.0f);
        w->setBrakeTorque(0.0f);
      }
    }
  }

  // 10. Turning on the spot, so a car at rest or crawling still turns.
  if (carDotProduct < 1.0f && accelerate == 1.0f) transform().rotate(sg::Vector3::up(), steer, sg::Space::Self);

  // 11. End of the chances, reported once.
  if (hud->chancesCount < 0 && !checkedChances_) {
    hud->gameend();
    rb->setVelocity(sg::Vector3::zero());
    checkedChances_ = true;
  }
}

void Car::onCollisionEnter(const sg::Collision& collision) {
  const std::string name = collision.other != nullptr ? collision.other->name() : std::string();
  sg::Rigidbody* rb = m_rigidBody.get();

  // Crash volume: one chance per crash until the car is armed again.
  if (contains(name, "Bounds") && doOnce) {
    if (rb != nullptr) {
      rb->setVelocity(sg::Vector3::zero());
      rb->setAngularVelocity(sg::Vector3::zero());
    }
    doOnce = false;
    if (Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get())
      hud->chancesCount = progress::saturatedAdd(hud->chancesCount, -1);
    else
      reportOnce(kNoHud, "Car: no HUD in the scene; staying put");
    ResetCarStateToStart();
  }

  if (contains(name, "Container") || contains(name, "StartingLocation")) {
    doOnce = true;
  } else if (contains(name, "LevelFinish")) {
    finish();
  }

  // Every contact jolts the front wheels to a tenth of the input; the next step overwrites it.
  InputController* in = InputController::Static.get();
  sg::WheelCollider* front = wheel(0);
  if (in != nullptr && front != nullptr) {
    front->setSteerAngle(in->HorizontalAxis * 0.1f);
    if (sg::WheelCollider* other = wheel(1)) other->setSteerAngle(front->steerAngle());
  }
}

void Car::finish() {
  if (Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get()) hud->GameFinishMenuActive();
  if (sg::Rigidbody* rb = m_rigidBody.get()) rb->setVelocity(sg::Vector3::zero());
  for (std::size_t i = 0; i < 4; ++i) {
    if (sg::WheelCollider* w = wheel(i)) {
      w->setMotorTorque(0.0f);
      w->setBrakeTorque(brakeForce * 10.0f);
    }
  }
  SoundController* sound = SoundController::Static.get();
  if (sound != nullptr) sound->pichvolume = 0.0f;
  setFire(false);
  if (sound != nullptr) sound->stopNitrousSound();
  // Stops the drive model, the tyre poses and the end-of-chances check: the braked state holds.
  setEnabled(false);
}

void Car::onCollisionExit(const sg::Collision& collision) {
  if (collision.other == nullptr || !contains(collision.other->name(), "Container")) return;
  // Counters stop at the top of their range instead of overflowing.
  if (Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get())
    hud->ingamescore = progress::saturatedAdd(hud->ingamescore, 1);
  doOnce = true;
}

void Car::onTriggerEnter(const sg::Handle<sg::Collider>& other) {
  if (!other || !contains(other->gameObject().name(), "CheckPoint")) return;
  const float now = time().timeSinceLevelLoad();
  if (now - lastTimeIncrease_ <= 1.0f) return;  // a second gate within 1 s is not counted
  if (SoundController* sound = SoundController::Static.get()) sound->playSoundFromName("CheckPoint");
  checkPointCount = progress::saturatedAdd(checkPointCount, 1);
  if (sg::Collider* gate = other.get()) gate->setEnabled(false);  // the gate counts once
  lastTimeIncrease_ = now;
}

void Car::ResetCarStateToStart() {
  sg::Rigidbody* rb = m_rigidBody.get();
  if (rb != nullptr) {
    rb->setVelocity(sg::Vector3::zero());
    rb->setAngularVelocity(sg::Vector3::zero());
  }
  doOnce = false;
  if (rb != nullptr) rb->setKinematic(true);
  invoke("FallDowntoGround", 0.1f);

  // Without a respawn point the car lands where it is.
  GameController* gc = GameController::Static.get();
  if (gc == nullptr) {
    reportOnce(kNoGameController, "Car: no GameController in the scene; staying put");
  } else if (gc->checkPoints.empty()) {
    reportOnce(kNoCheckpoints, "Car: no checkpoints to respawn on");
  } else {
    // More gates counted than the level has checkpoints: the last one.
    const int last = static_cast<int>(gc->checkPoints.size()) - 1;
    if (checkPointCount > last) checkPointCount = last;
    if (checkPointCount < 0) checkPointCount = 0;
    if (sg::GameObject* point = gc->checkPoints[static_cast<std::size_t>(checkPointCount)].get()) {
      transform().setPosition(point->transform().position());
      // Checkpoints sit at the top of the level or under an unrotated parent.
      transform().setRotation(point->transform().localRotation());
    } else {
      reportOnce(kDeadCheckpoint, "Car: checkpoint " + std::to_string(checkPointCount) + " is gone; staying put");
    }
  }

  if (Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get()) hud->nitrousEnergy = 1.0f;
}

void Car::FallDowntoGround() {
  if (sg::Rigidbody* rb = m_rigidBody.get()) rb->setKinematic(false);
  stopAllMotors();
  doOnce = true;
}
