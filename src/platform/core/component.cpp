#include "platform/core/component.h"

#include "platform/assets/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/runtime/runtime.h"

namespace sg {

Runtime& Component::runtime() const { return gameObject_->scene()->runtime(); }
Time& Component::time() const { return runtime().time(); }
Input& Component::input() const { return runtime().input(); }
Log& Component::log() const { return runtime().log(); }
PrefsStore& Component::prefs() const { return runtime().prefs(); }
SceneManager& Component::scenes() const { return runtime().scenes(); }
Device& Component::device() const { return runtime().device(); }
Audio& Component::audio() const { return runtime().audio(); }

void Component::invoke(std::string_view method, float delaySeconds) {
  Runtime& rt = runtime();
  rt.scheduler().invoke(*this, method, rt.time().timeExact() + delaySeconds);
}

void Component::cancelInvoke(std::string_view method) {
  if (gameObject_ && gameObject_->scene()) runtime().scheduler().cancelInvoke(*this, method);
}

bool Component::isInvoking(std::string_view method) const { return runtime().scheduler().isInvoking(*this, method); }

void Component::startRoutine(Routine routine) {
  Runtime& rt = runtime();
  rt.scheduler().startRoutine(*this, std::move(routine), rt.time().timeExact());
}

void Component::stopAllRoutines() {
  if (gameObject_ && gameObject_->scene()) runtime().scheduler().stopRoutines(*this);
}

GameObject* Component::instantiate(const TemplateRef& tmpl, const Vector3& position, const Quaternion& rotation) {
  Runtime& rt = runtime();
  if (!rt.assets()) {
    rt.log().line("No object templates are available to instantiate \"" + tmpl.name + "\"");
    return nullptr;
  }
  Scene* target = rt.scenes().activeScene() ? rt.scenes().activeScene() : gameObject_->scene();
  return rt.assets()->instantiate(*target, tmpl.name, position, rotation);
}

void Component::destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds <= 0.0f) {
    if (object.scene()) object.scene()->destroy(object);
    return;
  }
  runtime().scheduler().destroyLater(object, time().timeExact() + delaySeconds);
}

void Component::destroy(Component& component) {
  if (component.gameObject().scene()) component.gameObject().scene()->destroy(component);
}

}  // namespace sg
