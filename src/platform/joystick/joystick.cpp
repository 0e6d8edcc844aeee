#include "platform/joystick/joystick.h"

#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/math/math_util.h"

namespace sg {

SG_COMPONENT(Joystick) { t.field("range", &Joystick::range); }

float Joystick::valueAt(const Vector3& pointer) const {
  const float offset = pointer.x - origin_.x;
  // A zero or negative range would divide by nothing: any pull is then full deflection.
  if (range <= 0.0f) return offset > 0.0f ? 1.0f : (offset < 0.0f ? -1.0f : 0.0f);
  return clamp(offset / range, -1.0f, 1.0f);
}

void Joystick::onPointerDown(const PointerEvent& e) {
  held_ = true;
  pointer_ = e.pointer;
  origin_ = e.position;
}

void Joystick::onPointerUp(const PointerEvent&) { release(); }

// A joystick hidden or switched off while held lets go, so the steering does not stick.
void Joystick::onDisable() { release(); }

void Joystick::release() {
  if (!held_) return;
  held_ = false;
  input().setAxis(kAxis, 0.0f);  // once; afterwards the axis is left to others
}

void Joystick::update() {
  if (!held_) return;
  if (const auto at = input().pointerPosition(pointer_)) input().setAxis(kAxis, valueAt(*at));
}

}  // namespace sg
