#pragma once
// Driver input of the stunt drive: touches on the on-screen controls, the on-screen joystick and
// the keyboard become a digital steering axis, the boost request and a few flags.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/notification.h"

// On every on-screen control widget: tells whoever listens when a pointer goes down or up on it,
// with the widget's object name as the sender.
class OnpointerDown : public sg::Component {
 public:
  using Listener = std::function<void(const std::string& sender)>;

  // Class-wide: raised with the widget's name. Listeners belong to a component and stop with it.
  using Notification = sg::Notification<const std::string&>;

  static Notification buttonDown;
  static Notification buttonUp;

  void onPointerDown(const sg::PointerEvent& e) override;
  void onPointerUp(const sg::PointerEvent& e) override;
};

class InputController : public sg::Component {
 public:
  float HorizontalAxis = 0.0f;  // -1 left, 0, 1 right
  float VerticalAxis = 0.0f;    // -1 while the brake is held, else 1
  static sg::Handle<InputController> Static;
  sg::Handle<sg::GameObject> JoyStick_mode;
  sg::Handle<sg::GameObject> Button_mode;
  float TargetHorizontal = 0.0f;
  float TargetVerical = 0.0f;
  bool isBrakesOn = false;
  bool isbooster = false;
  bool isWingsActive = false;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  void SetVerticalAxisToOne() { TargetVerical = 1.0f; }
  void SetVerticalAxisToZero() { TargetVerical = 0.0f; }
  void SetVerticalAxisToMinuesOne() { TargetVerical = -1.0f; }
  void SetHorizontalAxisToOne() { TargetHorizontal = 1.0f; }
  void SetHorizontalAxisToZero() { TargetHorizontal = 0.0f; }
  void SetHorizontalAxisToMinuesOne() { TargetHorizontal = -1.0f; }

  bool joyStickMode() const { return isJoyStickMode_; }

 private:
  friend struct InputControllerRegistration;

  void Inputkeys();
  void onButtonDown(const std::string& sender);
  void onButtonUp(const std::string& sender);

  bool isJoyStickMode_ = false;
  bool reportedNoHud_ = false;
};
