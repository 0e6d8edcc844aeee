#pragma once
// UI widgets: text labels, images with a fill amount, buttons with scene bindings and listeners.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/notification.h"
#include "platform/core/object.h"

namespace sg {

class Text : public Component {
 public:
  std::string text;
};

class Image : public Component {
 public:
  float fillAmount = 1.0f;
  std::string sprite;
  void setFillAmount(float f) { fillAmount = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
};

// A sprite display (2D picture on an object).
class SpriteRenderer : public Component {
 public:
  std::string sprite;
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
  void removeAllListeners() { listeners_.clear(); }
  // Scene bindings first, then run-time listeners.
  void click();

 private:
  Notification<> listeners_;
};

}  // namespace sg
