/*
 * Turns presses, moves and releases of the mouse and fingers into queued pointer events, button
 * states and clicks. A press takes a pointer number and records the widget under it in held_;
 * later moves and the release find that record by source, so they keep the same number and widget
 * wherever the pointer has gone since. The release erases the record, which frees the number.
 */
#include "platform/window/pointers.h"

#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace sg {

// Gives the lowest number no held pointer uses: with 0 and 2 held, the next press becomes 1.
int Pointers::freePointer() const {
  for (int p = 0;; ++p) {
    bool used = false;
    for (const auto& [source, h] : held_) used = used || h.pointer == p;
    if (!used) return p;
  }
}

std::vector<std::string> Pointers::heldWidgets() const {
  std::vector<std::string> names;
  for (const auto& [source, h] : held_)
    if (!h.widget.empty()) names.push_back(h.widget);
  return names;
}

void Pointers::down(Runtime& rt, const UiLayout& layout, long long source, const Vector3& at) {
  // A second down without an up (a lost event): the old press ends first.
  if (held_.count(source)) up(rt, layout, source, at);
  Held h;
  h.pointer = freePointer();
  GameObject* hit = layout.widgetAt(rt.scenes(), at.x, at.y);
  rt.input().queuePointerDown(at, h.pointer);
  h.widget = hit ? hit->name() : std::string();
  h.button = hit ? hit->getComponent<Button>() : nullptr;
  if (Button* b = h.button.get()) b->setPressed(true);
  if (!h.widget.empty()) rt.queuePointerDown(h.widget, h.pointer);
  held_[source] = std::move(h);
}

void Pointers::up(Runtime& rt, const UiLayout& layout, long long source, const Vector3& at) {
  const auto it = held_.find(source);
  if (it == held_.end()) return;
  const Held h = std::move(it->second);
  held_.erase(it);
  rt.input().queuePointerUp(at, h.pointer);
  if (Button* b = h.button.get()) b->setPressed(false);
  if (h.widget.empty()) return;
  rt.queuePointerUp(h.widget, h.pointer);
  // Hit-tested again at the release point: a pointer that slid off its button still releases it
  // but queues no click.
  GameObject* hit = layout.widgetAt(rt.scenes(), at.x, at.y);
  if (hit && hit->name() == h.widget && hit->getComponent<Button>()) rt.queueClick(h.widget);
}

void Pointers::move(Runtime& rt, long long source, const Vector3& at) {
  const auto it = held_.find(source);
  if (it != held_.end())
    rt.input().queuePointerMove(at, it->second.pointer);
  else if (source == kMouse && freePointer() == 0)  // hovering, while no finger is the primary
    rt.input().queuePointerMove(at, 0);
}

}  // namespace sg
