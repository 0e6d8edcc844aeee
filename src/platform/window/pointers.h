#pragma once
// The window's pointers on the game's widgets. The mouse, or the first finger down while nothing
// else is held, is the primary pointer: the game's mouse. Every further finger is a pointer of its
// own that presses, holds and releases the widget it went down on, so one thumb can hold a pedal
// while the other steers with the joystick.
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace sg {

class Runtime;
class Button;
class UiLayout;

class Pointers {
 public:
  // The source of the mouse; a finger's source is its own number (stable while it is down).
  static constexpr long long kMouse = std::numeric_limits<long long>::min();

  // Pointer down on a widget presses it; the click comes when the same pointer goes up on the
  // same button, as with a finger on the phone.
  void down(Runtime& rt, const UiLayout& layout, long long source, const Vector3& at);
  void up(Runtime& rt, const UiLayout& layout, long long source, const Vector3& at);
  // A held pointer drags; the mouse also hovers. A finger that is not down is ignored.
  void move(Runtime& rt, long long source, const Vector3& at);
  // How many pointers are down.
  std::size_t held() const { return held_.size(); }
  // The widgets they hold, one per pointer that went down on one.
  std::vector<std::string> heldWidgets() const;

 private:
  struct Held {
    int pointer = 0;        // the game's pointer number: 0 is the primary
    std::string widget;     // the widget it went down on
    Handle<Button> button;  // drawn pressed until the pointer goes up
  };
  int freePointer() const;
  std::map<long long, Held> held_;
};

}  // namespace sg
