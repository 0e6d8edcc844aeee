/*
 * Answers presses on a locked item with a click and a shake that dies away. start() connects
 * Press() to the object's button, Press() sets the end time, and update() moves the object until
 * then. A positive left_ marks a running shake; running out and being disabled both restore rest_.
 */
#include "garage/locked_press.h"

#include <cmath>

#include "audio/sound_controller.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/math/float_functions.h"
#include "platform/ui/widgets.h"

SG_COMPONENT(LockedPress) {
  t.field("lock", &LockedPress::lock)
      .field("clickSound", &LockedPress::clickSound)
      .field("seconds", &LockedPress::seconds)
      .method("Press", &LockedPress::Press);
}

void LockedPress::start() {
  if (auto* b = gameObject().getComponent<sg::Button>()) b->addListener(*this, [this] { Press(); });
}

bool LockedPress::locked() const {
  if (lock.id().isNull()) return true;  // the lock itself: it is gone once open
  const sg::GameObject* cover = lock.get();
  return cover && cover->activeInHierarchy();
}

void LockedPress::Press() {
  if (!locked()) return;
  if (sg::AudioSource* s = clickSound.get())
    s->play();
  else if (SoundController* c = SoundController::Static.get())
    c->PlayClickSound();
  // A press during a shake keeps the first rest_, since the current position may already be off to
  // the side.
  if (left_ <= 0) rest_ = transform().localPosition();
  left_ = seconds;
  endsAt_ = time().realtimeExact() + seconds;
}

void LockedPress::update() {
  if (left_ <= 0) return;
  left_ = static_cast<float>(endsAt_ - time().realtimeExact());
  if (left_ <= 0) {
    transform().setLocalPosition(rest_);
    return;
  }
  // A few quick swings to the sides, dying away.
  const float done = 1.0f - left_ / seconds;
  // This makes three full swings: at done = 1/12 the sine is 1 and the offset is 14 * 11/12, about
  // 12.8.
  const float swing = sg::sin(done * 6.2831853f * 3.0f) * (1.0f - done) * 14.0f;
  transform().setLocalPosition(rest_ + sg::Vector3{swing, 0, 0});
}

void LockedPress::onDisable() {
  if (left_ <= 0) return;
  left_ = 0;
  transform().setLocalPosition(rest_);
}
