/*
 * Works out screen rectangles from the top down: an object's rectangle is computed inside its
 * parent's, starting from the whole screen. place() holds the arithmetic for one object, rectOf()
 * climbs the parents to answer for a single object, and the header's visit() walks the scenes with
 * the same place(). Both must count automatic slots alike, or a widget would be drawn in one spot
 * and reported in another. widgetAt() builds on visit() and its back to front order.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/ui/widgets.h"

namespace sg {

float uiScale(int screenWidth, int screenHeight) {
  // The smaller ratio wins, so scaled sizes fit both ways: 1920x720 gives min(1.5, 1) = 1.
  return std::min(static_cast<float>(screenWidth) / 1280.0f, static_cast<float>(screenHeight) / 720.0f);
}

bool isWidget(const GameObject& o) {
  return o.getComponent<RectTransform>() || o.getComponent<Text>() || o.getComponent<Image>() ||
         o.getComponent<Button>() || o.getComponent<SpriteRenderer>() || o.getComponent<Icon>();
}

bool holdsButton(const GameObject& o) {
  if (const auto* b = o.getComponent<Button>(); b && b->isActiveAndEnabled()) return true;
  // An inactive child is passed over with everything beneath it.
  for (const auto& c : o.children())
    if (c->activeInHierarchy() && holdsButton(*c)) return true;
  return false;
}

namespace {
// Only labels below: no pictures, buttons or rectangles placed by hand.
bool labelsOnly(const GameObject& o) {
  if (o.getComponent<RectTransform>() || o.getComponent<Image>() || o.getComponent<Button>() ||
      o.getComponent<SpriteRenderer>() || o.getComponent<Icon>())
    return false;
  // Inactive children count too, so switching one on or off does not move the panel.
  for (const auto& c : o.children())
    if (!labelsOnly(*c)) return false;
  return true;
}
}  // namespace

bool UiLayout::isInfoPanel(const GameObject& root) { return !isWidget(root) && labelsOnly(root); }

ScreenRect UiLayout::infoStrip() const {
  const float w = static_cast<float>(w_), h = static_cast<float>(h_);
  // At 1280x720 this is x 768 to 1260 and y 630 to 710.
  return ScreenRect{w * 0.6f, h - 90.0f * scale_, w - 20.0f * scale_, h - 10.0f * scale_};
}

// A widget without a rectangle of its own takes a slot of a column in its parent; an object that
// is no widget (a panel holding widgets) spans its parent.
bool UiLayout::isAutoPlaced(const GameObject& o) { return !o.getComponent<RectTransform>() && isWidget(o); }

ScreenRect UiLayout::place(const GameObject& o, const ScreenRect& p, int autoIndex, int autoCount) const {
  if (const auto* rt = o.getComponent<RectTransform>()) {
    // The local position shifts both corners alike, so it moves the rectangle without resizing it.
    // With the default anchors and offsets in a 1280x720 parent at scale 1, the result is x 540 to
    // 740, y 330 to 390.
    const Vector3 at = o.transform().localPosition();
    const float dx = at.x * scale_, dy = at.y * scale_;
    return ScreenRect{p.x0 + rt->anchorMin.x * p.width() + rt->offsetMin.x * scale_ + dx,
                      p.y0 + rt->anchorMin.y * p.height() + rt->offsetMin.y * scale_ + dy,
                      p.x0 + rt->anchorMax.x * p.width() + rt->offsetMax.x * scale_ + dx,
                      p.y0 + rt->anchorMax.y * p.height() + rt->offsetMax.y * scale_ + dy};
  }
  // The count can be 0 for a widget when rectOf() is asked about an inactive one without active
  // automatic siblings; returning here avoids dividing by it.
  if (!isWidget(o) || autoCount == 0) return p;
  if (overWorld_) {
    // A centred row near the bottom edge. Two widgets in a 1280x720 parent at scale 1 get 240
    // each, so the row starts at x 400 and the first spans 404 to 636 after the gap, y 10 to 100.
    const float w = std::min(p.width() / static_cast<float>(autoCount), 240.0f * scale_);
    const float h = std::min(p.height(), 90.0f * scale_);
    const float gap = std::min(8.0f * scale_, w * 0.1f);
    const float left = (p.x0 + p.x1) * 0.5f - w * static_cast<float>(autoCount) * 0.5f;
    const float x0 = left + w * static_cast<float>(autoIndex);
    const float y0 = p.y0 + std::min(10.0f * scale_, p.height() * 0.1f);
    return ScreenRect{x0 + gap * 0.5f, y0, x0 + w - gap * 0.5f, y0 + h};
  }
  // A centred column filled downwards. Three widgets in a 1280x720 parent at scale 1 get slots of
  // 72 with the top at 468, so index 1 spans y 330 to 396.
  const float slot = std::min(p.height() / static_cast<float>(autoCount), 72.0f * scale_);
  const float w = std::min(p.width() * 0.6f, 420.0f * scale_);
  const float top = (p.y0 + p.y1) * 0.5f + slot * static_cast<float>(autoCount) * 0.5f;
  const float cx = (p.x0 + p.x1) * 0.5f;
  const float gap = std::min(6.0f * scale_, slot * 0.1f);
  const float y1 = top - slot * static_cast<float>(autoIndex);
  return ScreenRect{cx - w * 0.5f, y1 - slot + gap, cx + w * 0.5f, y1};
}

ScreenRect UiLayout::rectOf(const GameObject& o) const {
  const ScreenRect screen{0, 0, static_cast<float>(w_), static_cast<float>(h_)};
  const GameObject* parent = o.parent();
  // Tested before any placing, as the walk in visitList() does for roots.
  if (!parent && isInfoPanel(o)) return infoStrip();
  const ScreenRect p = parent ? rectOf(*parent) : screen;
  int index = 0, count = 0;
  if (isAutoPlaced(o) && parent) {
    for (const auto& c : parent->children()) {
      // The same filter as in visitList(): inactive objects and those with a rectangle of their
      // own take no slot.
      if (!c->activeInHierarchy() || !isAutoPlaced(*c)) continue;
      if (c.get() == &o) index = count;
      ++count;
    }
  } else if (isAutoPlaced(o) && o.scene()) {
    for (const auto& c : o.scene()->roots()) {
      if (!c->activeInHierarchy() || !isAutoPlaced(*c)) continue;
      if (c.get() == &o) index = count;
      ++count;
    }
  }
  return place(o, p, index, count);
}

int UiLayout::ownOrder(const GameObject& o, int inherited) {
  const auto* rt = o.getComponent<RectTransform>();
  // 0 means unset, so a child cannot return to order 0 beneath a raised parent.
  return rt && rt->drawOrder != 0 ? rt->drawOrder : inherited;
}

int UiLayout::drawOrderOf(const GameObject& o) {
  // Climbing to the nearest order that is set gives the same answer as ownOrder() handed down
  // during the walk.
  for (const GameObject* p = &o; p; p = p->parent())
    if (const auto* rt = p->getComponent<RectTransform>(); rt && rt->drawOrder != 0) return rt->drawOrder;
  return 0;
}

GameObject* UiLayout::widgetAt(SceneManager& scenes, float x, float y) const {
  GameObject* hit = nullptr;
  // The walk is not cut short at a hit: later widgets lie on top, so the last match is the one
  // wanted.
  visit(scenes, [&](GameObject& o, const ScreenRect& r) {
    if (!r.contains(x, y)) return;
    const auto* b = o.getComponent<Button>();
    const auto* image = o.getComponent<Image>();
    if ((b && b->isActiveAndEnabled()) || (image && image->raycastTarget)) hit = &o;
  });
  return hit;
}

}  // namespace sg
