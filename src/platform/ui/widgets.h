#pragma once
// UI widgets: text labels, images with a fill amount, buttons with scene bindings and listeners.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/notification.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace sg {

// Where a widget sits on the screen: the anchors are fractions of the parent widget's rectangle
// (or the screen's; 0,0 is the bottom left), the offsets are pixels at the 1280x720 reference
// screen, scaled with the screen, added to the anchored corners. A widget without one is laid
// out in a column with its siblings that have none. A rotated widget (a speedometer needle)
// turns about its pivot, a fraction of its own rectangle.
class RectTransform : public Component {
 public:
  Vector3 anchorMin{0.5f, 0.5f, 0.0f};
  Vector3 anchorMax{0.5f, 0.5f, 0.0f};
  Vector3 offsetMin{-100.0f, -30.0f, 0.0f};
  Vector3 offsetMax{100.0f, 30.0f, 0.0f};
  Vector3 pivot{0.5f, 0.5f, 0.0f};
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 30.0f;  // pixels at the reference screen
  Vector3 color = Vector3::one();
  TextAlign alignment = TextAlign::Center;
};

class Image : public Component {
 public:
  float fillAmount = 1.0f;  // filled from the left
  std::string sprite;
  Vector3 color = Vector3::one();
  float alpha = 1.0f;
  void setFillAmount(float f) { fillAmount = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
};

// A sprite display (2D picture on an object).
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Vector3 color = Vector3::one();
};

// A method of a component on a target object, with its argument, set in the scene file.
struct ButtonBinding {
  Handle<GameObject> target;
  std::string type;
  std::string method;
  std::string arg;
  bool hasArg = false;
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  // Run-time listener owned by a component: it stops when its owner is gone.
  void addListener(Component& owner, std::function<void()> fn) { listeners_.add(owner, std::move(fn)); }
  // Scene bindings first, then run-time listeners.
  void click();
  // Held down by a pointer right now (drawn darker); set by the window's pointer routing.
  bool pressed() const { return pressed_; }
  void setPressed(bool on) { pressed_ = on; }

 private:
  Notification<> listeners_;
  bool pressed_ = false;
};

}  // namespace sg
