#pragma once
// Keyboard, pointers (the primary one is the mouse) and named axes, as seen during one frame.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vector3.h"

namespace sg {

enum class Key : uint8_t {
  None,
  Escape,
  Left,
  Right,
  Up,
  Down,
  Space,
  Return,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Count
};

// "Escape", "Left", "A", "7", "Space", "Return"; nullopt for anything else.
std::optional<Key> keyFromName(std::string_view name);
std::string keyName(Key k);

class Input {
 public:
  bool getKeyDown(Key k) const { return down_[idx(k)]; }
  bool getKeyUp(Key k) const { return up_[idx(k)]; }
  bool getKey(Key k) const { return held_[idx(k)]; }
  bool getMouseButtonDown(int button) const { return button == 0 && mouseDown_; }
  bool getMouseButtonUp(int button) const { return button == 0 && mouseUp_; }
  bool getMouseButton(int button) const { return button == 0 && mouseHeld_; }
  Vector3 mousePosition() const { return mousePosition_; }
  // Where pointer `pointer` is: the mouse's position for 0 (the primary pointer), a further
  // finger's while it is down (and in the frame it goes up); nullopt for a finger that is not.
  std::optional<Vector3> pointerPosition(int pointer) const;
  // Named axes ("Horizontal", "Mouse X", "Mouse Y"); 0 for an axis nobody set.
  float getAxis(std::string_view name) const;
  void setAxis(std::string_view name, float value);

  // Host side: events queued now become visible at the start of the next frame.
  void queueKeyDown(Key k) { pending_.push_back({Event::KeyDown, k, {}}); }
  void queueKeyUp(Key k) { pending_.push_back({Event::KeyUp, k, {}}); }
  // Pointer 0 is the primary pointer (the mouse buttons read it); others are further fingers.
  void queuePointerDown(const Vector3& screen, int pointer = 0) {
    pending_.push_back({Event::PointerDown, Key::None, screen, pointer});
  }
  void queuePointerUp(const Vector3& screen, int pointer = 0) {
    pending_.push_back({Event::PointerUp, Key::None, screen, pointer});
  }
  // The pointer moved (a drag, or a mouse hovering): only its position changes.
  void queuePointerMove(const Vector3& screen, int pointer = 0) {
    pending_.push_back({Event::PointerMove, Key::None, screen, pointer});
  }
  void beginFrame();

 private:
  struct Event {
    enum Kind { KeyDown, KeyUp, PointerDown, PointerUp, PointerMove } kind;
    Key key;
    Vector3 position;
    int pointer = 0;
  };
  static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> down_{}, up_{}, held_{};
  bool mouseDown_ = false, mouseUp_ = false, mouseHeld_ = false;
  Vector3 mousePosition_;
  std::map<std::string, float, std::less<>> axes_;
  std::vector<Event> pending_;
  std::map<int, Vector3> fingers_;  // the further fingers down, and those that went up this frame
  std::vector<int> lifted_;         // fingers that went up last frame, forgotten in this one
};

}  // namespace sg
