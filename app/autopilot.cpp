/*
 * Drives the car by holding and releasing on-screen widgets, one decision a frame. beforeFrame
 * passes control to race_ in a race scene; otherwise it picks a target from what learnLevel found,
 * turns it into an angle seen from the car, and gives the wanted widgets to press. The names in
 * steer_ and boost_ last between frames, so press queues pointer events only when a choice
 * changes.
 */
#include "app/autopilot.h"

#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/math/float_functions.h"
#include "platform/math/math_util.h"
#include "stunt/car.h"
#include "stunt/ingame_ui_control.h"

namespace app {

namespace {
constexpr float kDeadZoneDegrees = 3.0f;
constexpr int kLookAhead = 2;  // route points ahead of the nearest one
}  // namespace

// held is the caller's record of the widget that is down. Going from "Left" to "Right" queues the
// release before the new press, and an empty want only releases.
void Autopilot::press(sg::Runtime& rt, std::string& held, const std::string& want) {
  if (held == want) return;
  if (!held.empty()) rt.queuePointerUp(held);
  if (!want.empty()) rt.queuePointerDown(want);
  held = want;
}

void Autopilot::learnLevel(sg::Runtime& rt) {
  route_.clear();
  if (sg::GameObject* route = rt.scenes().find("Route"))
    for (const auto& p : route->children()) route_.push_back(p->transform().position());
  finish_ = rt.scenes().find("LevelFinish");
  rightButton_ = rt.scenes().findAny("Right");
  boosterButton_ = rt.scenes().findAny("Booster");
}

void Autopilot::beforeFrame(sg::Runtime& rt) {
  const sg::Scene* scene = rt.scenes().activeScene();
  // The name is compared too, because a new scene can be allocated at a freed one's address.
  if (scene != scene_ || (scene && scene->name() != sceneName_)) {
    scene_ = scene;
    sceneName_ = scene ? scene->name() : std::string();
    inRace_ = RaceAutopilot::applies(rt);
  }
  if (inRace_) {
    race_.beforeFrame(rt);
    return;
  }
  Car* car = Car::Static.get();
  if (!car || !car->isActiveAndEnabled()) {
    press(rt, steer_, "");
    press(rt, boost_, "");
    return;
  }
  if (car->id() != car_) {
    car_ = car->id();
    learnLevel(rt);
  }
  const sg::Transform& t = car->transform();
  const sg::Vector3 pos = t.position();

  // Target: a route point a little ahead of the nearest one, else the finish line.
  sg::Vector3 target = pos + t.forward() * 10.0f;
  if (!route_.empty()) {
    std::size_t nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k < route_.size(); ++k) {
      const float d = (route_[k] - pos).sqrMagnitude();
      if (d < best) {
        best = d;
        nearest = k;
      }
    }
    // The clamp keeps the index in the route: with 5 points and nearest 3, min(4, 5) gives the
    // last one.
    target = route_[std::min(route_.size() - 1, nearest + kLookAhead)];
  } else if (sg::GameObject* finish = finish_.get()) {
    target = finish->transform().position();
  }

  const sg::Vector3 local = t.inverseTransformPoint(target);
  // Zero is straight ahead and positive is to the right: a local target of x 1, z 10 gives about
  // 5.7 degrees, past the dead zone, so "Right".
  const float angle = sg::atan2(local.x, local.z) * sg::kRad2Deg;
  std::string steer;
  if (angle > kDeadZoneDegrees) steer = "Right";
  if (angle < -kDeadZoneDegrees) steer = "Left";

  // In joystick mode the buttons are hidden: steer with the virtual axis instead.
  const sg::GameObject* right = rightButton_.get();
  if (!right || !right->activeInHierarchy()) {
    rt.input().setAxis("Horizontal", steer == "Right" ? 1.0f : steer == "Left" ? -1.0f : 0.0f);
    steer = "";
  }
  press(rt, steer_, steer);

  // Boost on the straights while the tank is well filled.
  const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get();
  const float energy = hud ? hud->nitrousEnergy : 0.0f;
  std::string boost = boost_;
  // Starting needs more than holding does, so the button doesn't flicker: at energy 0.4 a held
  // boost goes on, but a new one doesn't begin.
  if (boost_.empty() && std::fabs(angle) < 8.0f && energy > 0.6f) boost = "Booster";
  if (!boost_.empty() && (std::fabs(angle) > 20.0f || energy <= 0.15f)) boost = "";
  const sg::GameObject* booster = boosterButton_.get();
  if (!booster || !booster->activeInHierarchy()) boost = "";
  press(rt, boost_, boost);
}

void installAutopilot() {
  Scenario::setAutopilotFactory([](sg::Runtime&) { return std::make_unique<Autopilot>(); });
}

}  // namespace app
