#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"

namespace sg {

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::typeName() const {
  static const std::string unnamed = "Component";
  return type_ ? type_->name : unnamed;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return;
  if (e) {
    if (!awoken_) {
      awoken_ = true;
      awake();
    }
    if (!enabledState_ && enabled_) {
      enabledState_ = true;
      onEnable();
    }
  } else if (enabledState_) {
    enabledState_ = false;
    onDisable();
  }
}

Services& Component::services() const { return gameObject_->scene()->services(); }
Time& Component::time() const { return services().time(); }
Input& Component::input() const { return services().input(); }
Log& Component::log() const { return services().log(); }
PrefsStore& Component::prefs() const { return services().prefs(); }
SceneManager& Component::scenes() const { return services().scenes(); }
Device& Component::device() const { return services().device(); }
// The audio layer leaves its service in a slot, which a host may leave empty.
Audio* Component::audio() const { return services().find<Audio>(); }

void Component::invoke(std::string_view method, float delaySeconds) {
  Services& s = services();
  s.scheduler().invoke(*this, method, s.time().timeExact() + delaySeconds);
}

void Component::cancelInvoke(std::string_view method) {
  if (gameObject_ && gameObject_->scene()) services().scheduler().cancelInvoke(*this, method);
}

bool Component::isInvoking(std::string_view method) const { return services().scheduler().isInvoking(*this, method); }

void Component::startRoutine(Routine routine) {
  Services& s = services();
  s.scheduler().startRoutine(*this, std::move(routine), s.time().timeExact());
}

void Component::stopAllRoutines() {
  if (gameObject_ && gameObject_->scene()) services().scheduler().stopRoutines(*this);
}

GameObject* Component::instantiate(const TemplateRef& tmpl, const Vector3& position, const Quaternion& rotation) {
  Services& s = services();
  Scene* target = s.scenes().activeScene() ? s.scenes().activeScene() : gameObject_->scene();
  return s.instantiate(*target, tmpl.name, position, rotation);
}

void Component::destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds <= 0.0f) {
    if (object.scene()) object.scene()->destroy(object);
    return;
  }
  services().scheduler().destroyLater(object, time().timeExact() + delaySeconds);
}

void Component::destroy(Component& component) {
  if (component.gameObject().scene()) component.gameObject().scene()->destroy(component);
}

}  // namespace sg
