/*
 * Turns events queued by the host into state that holds still for a frame. The queue functions
 * append to one list, and beginFrame replays it in arrival order into key, mouse and finger state.
 * Axes bypass the list: setAxis is visible at once, and its value stays until set again.
 */
#include "platform/input/input.h"

namespace sg {

std::optional<Key> keyFromName(std::string_view n) {
  static const std::pair<std::string_view, Key> named[] = {
      {"Escape", Key::Escape}, {"Left", Key::Left},   {"Right", Key::Right},  {"Up", Key::Up},
      {"Down", Key::Down},     {"Space", Key::Space}, {"Return", Key::Return}};
  for (const auto& [s, k] : named)
    if (s == n) return k;
  // Relies on A..Z being consecutive in Key: "C" is Key::A + 2. Lower case is not matched.
  if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'A'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (n[0] - '0'));
  return std::nullopt;
}

std::string keyName(Key k) {
  switch (k) {
    case Key::Escape:
      return "Escape";
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::Space:
      return "Space";
    case Key::Return:
      return "Return";
    default:
      break;
  }
  const int v = static_cast<int>(k);
  if (k >= Key::A && k <= Key::Z) return std::string(1, static_cast<char>('A' + v - static_cast<int>(Key::A)));
  if (k >= Key::Digit0 && k <= Key::Digit9)
    return std::string(1, static_cast<char>('0' + v - static_cast<int>(Key::Digit0)));
  // Reached for Key::None and Key::Count; keyFromName does not accept this text back.
  return "None";
}

float Input::getAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
  auto it = axes_.find(name);
  if (it == axes_.end())
    axes_.emplace(std::string(name), value);
  else
    it->second = value;
}

std::optional<Vector3> Input::pointerPosition(int pointer) const {
  if (pointer == 0) return mousePosition_;
  const auto it = fingers_.find(pointer);
  if (it == fingers_.end()) return std::nullopt;
  return it->second;
}

// Down and up flags last one frame, so they are reset here, while held state carries over.
void Input::beginFrame() {
  down_.fill(false);
  up_.fill(false);
  mouseDown_ = mouseUp_ = false;
  // Runs before the replay, so a finger id reused by a new touch in this batch is not erased with
  // the old one.
  for (int f : lifted_) fingers_.erase(f);
  lifted_.clear();
  for (const Event& e : pending_) {
    if (e.pointer != 0 && e.kind != Event::KeyDown && e.kind != Event::KeyUp) {
      // Kept even for a finger going up, so its last position can be read during this frame.
      fingers_[e.pointer] = e.position;
      if (e.kind == Event::PointerUp) lifted_.push_back(e.pointer);
      continue;
    }
    switch (e.kind) {
      case Event::KeyDown:
        // Down and up are separate flags, so a tap that starts and ends within one batch reports
        // both, with held ending false.
        down_[idx(e.key)] = true;
        held_[idx(e.key)] = true;
        break;
      case Event::KeyUp:
        up_[idx(e.key)] = true;
        held_[idx(e.key)] = false;
        break;
      case Event::PointerDown:
        mouseDown_ = mouseHeld_ = true;
        mousePosition_ = e.position;
        break;
      case Event::PointerUp:
        mouseUp_ = true;
        mouseHeld_ = false;
        mousePosition_ = e.position;
        break;
      case Event::PointerMove:
        mousePosition_ = e.position;
        break;
    }
  }
  pending_.clear();
}

}  // namespace sg
