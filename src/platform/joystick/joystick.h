#pragma once
// The on-screen joystick: a UI widget that, while a pointer holds it, publishes that pointer's
// horizontal pull as the input axis "Horizontal" in -1..1. Untouched, it leaves the axis alone,
// so another source (a script's axis, a hardware stick) can drive it.
#include "platform/core/component.h"
#include "platform/math/vector3.h"

namespace sg {

class Joystick : public Component {
 public:
  static constexpr const char* kAxis = "Horizontal";

  // Pixels of horizontal pull from the touch-down point that give full deflection.
  float range = 100.0f;

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onDisable() override;
  void update() override;

  bool held() const { return held_; }
  // The deflection for a pointer at `pointer`, -1..1, measured from where it went down.
  float valueAt(const Vector3& pointer) const;

 private:
  void release();

  bool held_ = false;
  int pointer_ = 0;  // the pointer holding it: the stick follows that finger only
  Vector3 origin_;
};

}  // namespace sg
