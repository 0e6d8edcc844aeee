/*
 * Turns the HUD's chance count and the car's state into view effects once per frame, after the
 * updates. Chances are compared with the previous frame's count, while speed lines ease toward the
 * current boost state.
 */
#include "stunt/drive_feedback.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "stunt/car.h"
#include "stunt/ingame_ui_control.h"
#include "stunt/input_controller.h"

SG_COMPONENT(DriveFeedback) {
  t.field("view", &DriveFeedback::view)
      .field("celebration", &DriveFeedback::celebration)
      .field("speedLinesRate", &DriveFeedback::speedLinesRate);
}

void DriveFeedback::lateUpdate() {
  sg::ViewEffects* fx = view.get();
  if (const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get()) {
    // Every crash costs a chance: that is the moment to feel it.
    if (seenChances_ && hud->chancesCount < lastChances_ && fx) {
      fx->Shake();
      fx->Flash();
    }
    lastChances_ = hud->chancesCount;
    // The first count seen is only a baseline, so it sets off no effect.
    seenChances_ = true;
  }
  const Car* car = Car::Static.get();
  const InputController* input = InputController::Static.get();
  const bool boosting = car && car->enabled() && car->boostervalue == 2 && input && input->isbooster;
  if (fx) {
    // Capped at 1 so a long frame cannot overshoot: at rate 5, 0.3 s gives 1.5, cut to 1.
    const float step = std::min(1.0f, speedLinesRate * time().deltaTime());
    fx->speedLines += ((boosting ? 1.0f : 0.0f) - fx->speedLines) * step;
  }
  // The finish line switches the car off: the run is won.
  if (!celebrated_ && car && !car->enabled()) {
    celebrated_ = true;
    if (sg::ParticleSystem* c = celebration.get()) c->play();
  }
}
