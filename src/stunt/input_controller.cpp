/*
 * Turns touches, keys and the on-screen joystick into the steering axis, the brake axis and the
 * boost and wings flags. A touch goes from the widget's OnpointerDown through a class-wide
 * notification to the controller's handlers, which write targets and flags. Once per frame
 * update() applies the key events, lets the joystick overrule them, and copies the outcome to the
 * two axes. Touches and keys write the same target fields, so the last write before that copy
 * counts. The controller listens only between onEnable and onDisable.
 */
#include "stunt/input_controller.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "stunt/ingame_ui_control.h"

// ---- OnpointerDown ------------------------------------------------------------------------

OnpointerDown::Notification OnpointerDown::buttonDown;
OnpointerDown::Notification OnpointerDown::buttonUp;

// The notifications read as their number of live listeners; they restart with every run.
SG_COMPONENT(OnpointerDown) {
  t.classWide(&OnpointerDown::buttonDown)
      .classWide(&OnpointerDown::buttonUp)
      .staticReadOnly(
          "buttonDown", sg::FieldKind::Int,
          [] { return sg::Value::ofInt(static_cast<long long>(OnpointerDown::buttonDown.listenerCount())); })
      .staticReadOnly("buttonUp", sg::FieldKind::Int,
                      [] { return sg::Value::ofInt(static_cast<long long>(OnpointerDown::buttonUp.listenerCount())); });
}

// The object name is the whole message, so a widget works only if its name matches one of the
// strings compared in InputController's handlers. Renaming it in the scene disconnects it without
// any error.
void OnpointerDown::onPointerDown(const sg::PointerEvent&) {
  if (buttonDown.hasListeners()) buttonDown.raise(gameObject().name());
}

void OnpointerDown::onPointerUp(const sg::PointerEvent&) {
  if (buttonUp.hasListeners()) buttonUp.raise(gameObject().name());
}

// ---- InputController ----------------------------------------------------------------------

sg::Handle<InputController> InputController::Static;

// The header befriends this struct, which is what lets it register the private isJoyStickMode_,
// here under the name "isJoyStickMode".
struct InputControllerRegistration {
  static void describe(sg::TypeBuilder<InputController>& t) {
    t.field("HorizontalAxis", &InputController::HorizontalAxis)
        .field("VerticalAxis", &InputController::VerticalAxis)
        .staticField("Static", &InputController::Static)
        .field("JoyStick_mode", &InputController::JoyStick_mode)
        .field("Button_mode", &InputController::Button_mode)
        .field("TargetHorizontal", &InputController::TargetHorizontal)
        .field("TargetVerical", &InputController::TargetVerical)
        .field("isBrakesOn", &InputController::isBrakesOn)
        .field("isbooster", &InputController::isbooster)
        .field("isJoyStickMode", &InputController::isJoyStickMode_)
        .field("isWingsActive", &InputController::isWingsActive)
        .method("SetVerticalAxisToOne", &InputController::SetVerticalAxisToOne)
        .method("SetVerticalAxisToZero", &InputController::SetVerticalAxisToZero)
        .method("SetVerticalAxisToMinuesOne", &InputController::SetVerticalAxisToMinuesOne)
        .method("SetHorizontalAxisToOne", &InputController::SetHorizontalAxisToOne)
        .method("SetHorizontalAxisToZero", &InputController::SetHorizontalAxisToZero)
        .method("SetHorizontalAxisToMinuesOne", &InputController::SetHorizontalAxisToMinuesOne);
  }
};

SG_COMPONENT(InputController) { InputControllerRegistration::describe(t); }

void InputController::onEnable() {
  // The scheme is read on every activation, so a choice made in the menus applies next time.
  const int mode = prefs().getInt(keys::kSelectionMode, keys::kSelectionModeDefault);
  // The visible group and isJoyStickMode_ have to change together, because update() decides by the
  // flag alone whether the joystick steers. Each group is checked on its own, so a level without
  // one of them still gets the right flag.
  if (mode == 1) {
    if (sg::GameObject* o = JoyStick_mode.get()) o->setActive(true);
    if (sg::GameObject* o = Button_mode.get()) o->setActive(false);
    isJoyStickMode_ = true;
  } else if (mode == 2) {
    if (sg::GameObject* o = JoyStick_mode.get()) o->setActive(false);
    if (sg::GameObject* o = Button_mode.get()) o->setActive(true);
    isJoyStickMode_ = false;
  }
  // Any other value: the groups stay as the level was built.

  OnpointerDown::buttonDown.add(*this, [this](const std::string& sender) { onButtonDown(sender); });
  OnpointerDown::buttonUp.add(*this, [this](const std::string& sender) { onButtonUp(sender); });
}

void InputController::onDisable() {
  // The notifications outlive the level: leave no listener behind.
  OnpointerDown::buttonDown.remove(*this);
  OnpointerDown::buttonUp.remove(*this);
}

void InputController::start() { Static = this; }

// Keys come first so that the joystick can overwrite their steering. In joystick mode the target
// is rewritten every frame, even to 0 when the stick rests, so a Left or Right touch does not last
// there.
void InputController::update() {
  Inputkeys();
  if (isJoyStickMode_) {
    // Steering stays digital also with the joystick; it overrides keys and buttons.
    const float axis = input().getAxis("Horizontal");
    // Only the sign of the axis is kept, with no dead zone: 0.3 becomes 1, -0.05 becomes -1, and
    // exactly 0 centres the steering.
    TargetHorizontal = axis > 0.0f ? 1.0f : (axis < 0.0f ? -1.0f : 0.0f);
  }
  HorizontalAxis = TargetHorizontal;
  VerticalAxis = isBrakesOn ? -1.0f : 1.0f;
}

// Acts on key edges, not on held keys: a target keeps its value between a press and a release,
// which leaves room for touches to change it. For example, Left released and Right pressed in the
// same frame write 0 and then 1, so the car steers right.
void InputController::Inputkeys() {
  const sg::Input& in = input();
  // Each matching rule overwrites the earlier ones: the later key wins within a frame.
  if (in.getKeyDown(sg::Key::Up) || in.getKeyDown(sg::Key::W)) TargetVerical = 1.0f;
  if (in.getKeyUp(sg::Key::Up) || in.getKeyUp(sg::Key::W)) TargetVerical = 0.0f;
  if (in.getKeyDown(sg::Key::Down) || in.getKeyDown(sg::Key::S)) TargetVerical = -1.0f;
  if (in.getKeyUp(sg::Key::Down) || in.getKeyUp(sg::Key::S)) TargetVerical = 0.0f;
  if (in.getKeyDown(sg::Key::Left) || in.getKeyDown(sg::Key::A)) TargetHorizontal = -1.0f;
  if (in.getKeyUp(sg::Key::Left) || in.getKeyUp(sg::Key::A)) TargetHorizontal = 0.0f;
  if (in.getKeyDown(sg::Key::Right) || in.getKeyDown(sg::Key::D)) TargetHorizontal = 1.0f;
  if (in.getKeyUp(sg::Key::Right) || in.getKeyUp(sg::Key::D)) TargetHorizontal = 0.0f;
}

// Names are compared exactly, including the odd capital in "backWard"; an unknown name changes
// nothing.
void InputController::onButtonDown(const std::string& sender) {
  // Last event wins: no bookkeeping per control.
  if (sender == "Right") {
    TargetHorizontal = 1.0f;
  } else if (sender == "Left") {
    TargetHorizontal = -1.0f;
  } else if (sender == "Forward") {
    TargetVerical = 1.0f;
  } else if (sender == "backWard") {
    TargetVerical = -1.0f;
  } else if (sender == "Brake") {
    // The flag lasts until the release event, and update() turns it into VerticalAxis -1 each
    // frame in between.
    isBrakesOn = true;
    TargetVerical = -1.0f;
  } else if (sender == "Booster") {
    // A press needs a tank above 0.2; the car keeps boosting down to 0.1 while it is held.
    if (Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get()) {
      // The comparison is strict, so a tank at exactly 0.2 refuses the press. A refused press
      // leaves isbooster as it was.
      if (hud->nitrousEnergy > 0.2f) isbooster = true;
    } else if (!reportedNoHud_) {
      // Reported once per controller, so that repeated presses do not fill the log.
      reportedNoHud_ = true;
      log().line("InputController: no HUD in the scene; boost refused");
    }
  } else if (sender == "Wings") {
    isWingsActive = true;
  } else if (sender == "Exit") {
    // A pause must not survive the level: the start-up scene's waits run on game time.
    time().setTimeScale(1.0f);
    scenes().loadScene(0);
  }
}

// Releasing either steering button centres the steering, whichever was pressed last. "Exit" has no
// branch here because it already acts on the press.
void InputController::onButtonUp(const std::string& sender) {
  if (sender == "Right" || sender == "Left") {
    TargetHorizontal = 0.0f;
  } else if (sender == "Forward" || sender == "backWard") {
    TargetVerical = 0.0f;
  } else if (sender == "Brake") {
    isBrakesOn = false;
  } else if (sender == "Booster") {
    isbooster = false;
  } else if (sender == "Wings") {
    isWingsActive = false;
  }
}
