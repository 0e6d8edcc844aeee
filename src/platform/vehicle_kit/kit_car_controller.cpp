#include "platform/vehicle_kit/kit_car_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/math/math_util.h"

namespace sg {

namespace {
// Below this forward speed the brake input reverses instead of braking (m/s).
constexpr float kReverseBelow = 0.8f;
// Share of the brake torque that holds a vehicle nobody drives, or rolls it to a stop when the
// player lets go of both pedals (engine braking).
constexpr float kHoldBrake = 1.0f;
constexpr float kEngineBrake = 0.04f;
constexpr float kDownforceFrom = 2.0f;       // m/s
constexpr float kReverseTorqueShare = 0.6f;  // of the engine's torque, backing up

// The pedals on screen, kept by the program so that a vehicle spawned at run time finds them.
struct KitPedals {
  std::vector<Handle<KitPedal>> shown;
};
}  // namespace

SG_COMPONENT(KitPedal) { t.enumField("pedal", &KitPedal::pedal, {"Gas", "Brake"}); }

void KitPedal::onEnable() {
  auto& list = services().state<KitPedals>().shown;
  std::erase_if(list, [](const Handle<KitPedal>& h) { return !h; });
  list.emplace_back(this);
}

void KitPedal::onDisable() {
  held_ = false;  // a pedal hidden while held lets go
  std::erase_if(services().state<KitPedals>().shown,
                [this](const Handle<KitPedal>& h) { return !h || h.get() == this; });
}

bool KitPedal::anyHeld(Services& services, Kind kind) {
  for (const Handle<KitPedal>& h : services.state<KitPedals>().shown)
    if (const KitPedal* p = h.get(); p && p->pedal == kind && p->held()) return true;
  return false;
}

SG_COMPONENT(KitCarController) {
  t.field("wheels", &KitCarController::wheels)
      .field("wheelMeshes", &KitCarController::wheelMeshes)
      .field("centerOfMass", &KitCarController::centerOfMass)
      .enumField("drive", &KitCarController::drive, {"Front", "Rear", "All"})
      .field("motorTorque", &KitCarController::motorTorque)
      .field("brakeTorque", &KitCarController::brakeTorque)
      .field("topSpeed", &KitCarController::topSpeed)
      .field("reverseSpeed", &KitCarController::reverseSpeed)
      .field("maxSteerAngle", &KitCarController::maxSteerAngle)
      .field("highSpeedSteerAngle", &KitCarController::highSpeedSteerAngle)
      .field("steerSpeed", &KitCarController::steerSpeed)
      .field("downforce", &KitCarController::downforce)
      .field("canControl", &KitCarController::canControl)
      .field("throttleInput", &KitCarController::throttleInput)
      .field("brakeInput", &KitCarController::brakeInput)
      .field("steerInput", &KitCarController::steerInput)
      .field("forwardSpeed", &KitCarController::forwardSpeed)
      .field("steerAngle", &KitCarController::steerAngle);
}

Rigidbody* KitCarController::body() const {
  Rigidbody* rb = body_.get();
  if (rb == nullptr) body_ = rb = gameObject().getComponent<Rigidbody>();
  return rb;
}

WheelCollider* KitCarController::wheel(std::size_t i) const { return i < wheels.size() ? wheels[i].get() : nullptr; }

bool KitCarController::driven(std::size_t i) const {
  switch (drive) {
    case Drive::Front:
      return i < 2;
    case Drive::Rear:
      return i >= 2 && i < 4;
    case Drive::All:
      return i < 4;
  }
  return false;
}

void KitCarController::start() {
  if (Rigidbody* rb = body())
    if (GameObject* com = centerOfMass.get()) rb->setCenterOfMass(com->transform().localPosition());
}

void KitCarController::readInput() {
  const Input& in = input();
  const bool gas = in.getKey(Key::Up) || in.getKey(Key::W) || KitPedal::anyHeld(services(), KitPedal::Kind::Gas);
  const bool brake = in.getKey(Key::Down) || in.getKey(Key::S) || KitPedal::anyHeld(services(), KitPedal::Kind::Brake);
  float steer = in.getAxis("Horizontal");
  if (in.getKey(Key::Right) || in.getKey(Key::D)) steer += 1.0f;
  if (in.getKey(Key::Left) || in.getKey(Key::A)) steer -= 1.0f;
  throttleInput = gas ? 1.0f : 0.0f;
  brakeInput = brake ? 1.0f : 0.0f;
  steerInput = clamp(steer, -1.0f, 1.0f);
}

void KitCarController::applyAll(float motorPerWheel, float brake) {
  for (std::size_t i = 0; i < 4; ++i) {
    WheelCollider* w = wheel(i);
    if (w == nullptr) continue;
    // Only changes go to the physics: most steps hold the same pedal.
    const float motor = driven(i) ? motorPerWheel : 0.0f;
    if (w->motorTorque() != motor) w->setMotorTorque(motor);
    if (w->brakeTorque() != brake) w->setBrakeTorque(brake);
  }
}

void KitCarController::fixedUpdate() {
  Rigidbody* rb = body();
  if (rb == nullptr) return;
  const Vector3 forward = transform().forward();
  const Vector3 velocity = rb->velocity();
  forwardSpeed = dot(velocity, forward);

  if (canControl) {
    readInput();
  } else {
    throttleInput = brakeInput = steerInput = 0.0f;
  }

  int drivenCount = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (driven(i) && wheel(i) != nullptr) ++drivenCount;
  const float perWheel = drivenCount > 0 ? motorTorque / static_cast<float>(drivenCount) : 0.0f;

  if (!canControl) {
    applyAll(0.0f, brakeTorque * kHoldBrake);
  } else if (brakeInput > 0.0f && forwardSpeed > kReverseBelow) {
    applyAll(0.0f, brakeTorque * brakeInput);  // braking
  } else if (brakeInput > 0.0f) {
    // Reversing, up to the reverse speed.
    applyAll(forwardSpeed > -reverseSpeed ? -perWheel * kReverseTorqueShare * brakeInput : 0.0f, 0.0f);
  } else if (throttleInput > 0.0f && forwardSpeed < -kReverseBelow) {
    applyAll(0.0f, brakeTorque * throttleInput);  // stop rolling back before driving on
  } else if (throttleInput > 0.0f) {
    // Full torque up to the top speed, then none: the drag holds the vehicle there.
    const float t = forwardSpeed < topSpeed ? perWheel * throttleInput : 0.0f;
    applyAll(t, 0.0f);
  } else {
    applyAll(0.0f, brakeTorque * kEngineBrake);
  }

  // Steering: less lock the faster the vehicle goes, turned at a limited rate.
  const float speedShare = topSpeed > 0.0f ? clamp01(std::fabs(forwardSpeed) / topSpeed) : 0.0f;
  const float lock = lerp(maxSteerAngle, highSpeedSteerAngle, speedShare);
  steerAngle = moveTowards(steerAngle, steerInput * lock, steerSpeed * time().fixedDeltaTime());
  for (std::size_t i = 0; i < 2; ++i)
    if (WheelCollider* w = wheel(i); w != nullptr && w->steerAngle() != steerAngle) w->setSteerAngle(steerAngle);

  // Pressed down only when it goes: a force on a vehicle at rest would keep it from settling.
  const float v = velocity.magnitude();
  if (downforce > 0.0f && v > kDownforceFrom && !rb->kinematic()) rb->addForce(transform().up() * (-downforce * v * v));
}

void KitCarController::update() {
  // The tyres usually share one parent: its pose is looked up once a frame.
  const Transform* parent = nullptr;
  Vector3 parentAt;
  Quaternion toParent;
  for (std::size_t i = 0; i < 4 && i < wheelMeshes.size(); ++i) {
    WheelCollider* w = wheel(i);
    GameObject* mesh = wheelMeshes[i].get();
    if (w == nullptr || mesh == nullptr) continue;
    Vector3 p;
    Quaternion q;
    w->getWorldPose(p, q);
    Transform& t = mesh->transform();
    if (t.parent() == nullptr) {
      t.setPosition(p);
      t.setRotation(q);
      continue;
    }
    if (t.parent() != parent) {
      parent = t.parent();
      Quaternion r;
      parent->worldPose(parentAt, r);
      toParent = r.inverse();
    }
    t.setLocalPosition(toParent * (p - parentAt));
    t.setLocalRotation(toParent * q);
  }
}

}  // namespace sg
