#include "platform/ui/widgets.h"

#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace sg {

SG_COMPONENT(Text) { t.field("text", &Text::text); }
SG_COMPONENT(Image) { t.field("fillAmount", &Image::fillAmount).field("sprite", &Image::sprite); }
SG_COMPONENT(SpriteRenderer) { t.field("sprite", &SpriteRenderer::sprite); }
SG_COMPONENT(Button) { t.field("interactable", &Button::interactable).method("Click", &Button::click); }

void Button::addListener(Component& owner, std::function<void()> fn) {
  listeners_.push_back(Listener{Handle<Component>(&owner), std::move(fn)});
}

void Button::click() {
  const Handle<Component> self(this);
  const auto bindings = onClick;  // a handler may change the scene under us
  for (const auto& b : bindings) {
    GameObject* target = b.target.get();
    if (!target) continue;
    for (const auto& c : target->components()) {
      if (c->typeName() != b.type || c->isDestroyed()) continue;
      const MethodArg arg = b.hasArg ? MethodArg::ofString(b.arg) : MethodArg::none();
      if (!TypeRegistry::call(*c, b.method, arg))
        log().line("Button " + gameObject().name() + ": " + b.type + " has no method " + b.method);
      break;
    }
    if (!self) return;
  }
  const auto listeners = listeners_;
  for (const auto& l : listeners)
    if (l.owner) l.fn();
}

}  // namespace sg
