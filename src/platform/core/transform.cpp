/*
 * Stores each pose relative to the parent and derives the world pose on demand. World-space
 * setters convert to local values first; game writes then pass through changed(), which stamps a
 * version, marks the subtree stale and reports watched objects to the scene. Physics writes only
 * mark the subtree stale. Reads recompute through the parents until they meet a fresh one.
 */
#include "platform/core/transform.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace sg {

namespace {
// One counter serves all transforms, so no two writes share a version, even on different objects;
// 0 is left for a transform that game code has not written.
uint64_t nextVersion() {
  static uint64_t counter = 0;
  return ++counter;
}
}  // namespace

Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }
std::size_t Transform::childCount() const { return owner_.children_.size(); }
Transform* Transform::child(std::size_t i) const {
  return i < owner_.children_.size() ? &owner_.children_[i]->transform_ : nullptr;
}

void Transform::recompute() const {
  const Transform* p = parent();
  if (p == nullptr) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
  } else {
    // Refreshing the parent first means no object turns fresh under a stale parent, the rule that
    // lets markDirty stop early.
    p->refresh();
    // With a parent at (10,0,0) turned 180 degrees about y, a local position of (1,0,0) lands at
    // (9,0,0).
    worldPosition_ = p->worldPosition_ + p->worldRotation_ * localPosition_;
    worldRotation_ = (p->worldRotation_ * localRotation_).normalized();
  }
  worldDirty_ = false;
}

// A stale object has only stale objects below it, so the walk stops at the first stale one.
void Transform::markDirty() {
  if (worldDirty_) return;
  worldDirty_ = true;
  for (const auto& ch : owner_.children_) ch->transform_.markDirty();
}

void Transform::noteWatchedMove() {
  // queued_ keeps an object from being listed twice. Without a scene it stays false, so a move
  // after joining one can still be listed.
  if (!watched_ || queued_) return;
  if (Scene* s = owner_.scene_) {
    queued_ = true;
    s->noteMoved(owner_);
  }
}

void Transform::reportMoved() {
  const Scene* s = owner_.scene_;
  if (s != nullptr && s->watching_) reportMovedIn(*s);
}

// A subtree shares its root's scene. Most children hold nothing watched (a car's meshes): they
// are passed over on their own flag, without a look at their object or scene.
void Transform::reportMovedIn(const Scene& s) {
  // Zero in reportedRound_ stands for not reported, so the scene's round must not be 0 here or
  // untouched subtrees would be skipped.
  if (!watchedBelow_ || reportedRound_ == s.moveRound_) return;
  noteWatchedMove();
  for (const auto& ch : owner_.children_)
    if (ch->transform_.watchedBelow_) ch->transform_.reportMovedIn(s);
  reportedRound_ = s.moveRound_;
}

void Transform::noteWatchedBelow() {
  for (Transform* t = this; t != nullptr && !t->watchedBelow_; t = t->parent()) t->watchedBelow_ = true;
}

// A reported subtree has only reported subtrees below it, so the walk up stops at the first
// object that is not.
void Transform::forgetReported() {
  // Without this, an object newly watched under a parent already reported this round would be
  // missed when that parent moves again.
  for (Transform* t = this; t != nullptr && t->reportedRound_ != 0; t = t->parent()) t->reportedRound_ = 0;
}

// Only the written object gets a new version; children carried along keep theirs. Marking stale
// comes before reporting, so a world pose read during the report is already the new one.
void Transform::changed() {
  version_ = nextVersion();
  markDirty();
  reportMoved();
}

void Transform::setLocalPosition(const Vector3& p) {
  localPosition_ = p;
  changed();
}

void Transform::setLocalRotation(const Quaternion& q) {
  localRotation_ = q.normalized();
  changed();
}

void Transform::setPosition(const Vector3& world) {
  const Transform* p = parent();
  if (p == nullptr) {
    setLocalPosition(world);
    return;
  }
  p->refresh();
  // Undoes the composition in recompute: take off the parent's position, then its rotation. The
  // parent's cached fields are read directly, hence the refresh above.
  setLocalPosition(p->worldRotation_.inverse() * (world - p->worldPosition_));
}

void Transform::setRotation(const Quaternion& world) {
  const Transform* p = parent();
  setLocalRotation(p ? p->rotation().inverse() * world : world);
}

void Transform::setPositionAndRotation(const Vector3& world, const Quaternion& worldRotation) {
  const Transform* p = parent();
  if (p == nullptr) {
    localPosition_ = world;
    localRotation_ = worldRotation.normalized();
  } else {
    p->refresh();
    const Quaternion inv = p->worldRotation_.inverse();
    localPosition_ = inv * (world - p->worldPosition_);
    localRotation_ = (inv * worldRotation).normalized();
  }
  // Both parts are stored before this single call, so the pair costs one version and one walk of
  // the subtree.
  changed();
}

void Transform::setWorldPoseFromPhysics(const Vector3& pos, const Quaternion& rot) {
  const Transform* p = parent();
  if (p) {
    p->refresh();
    const Quaternion inv = p->worldRotation_.inverse();
    localPosition_ = inv * (pos - p->worldPosition_);
    localRotation_ = (inv * rot).normalized();
  } else {
    localPosition_ = pos;
    localRotation_ = rot.normalized();
  }
  // Calling markDirty instead of changed() leaves the version alone and reports nothing, so
  // physics does not hear its own writes back; children still follow.
  markDirty();
}

// Turning watching off leaves watchedBelow_ and the scene's watching_ set. That costs only extra
// walking, since noteWatchedMove checks watched_ itself.
void Transform::setWatched(bool watched) {
  watched_ = watched;
  if (watched) {
    forgetReported();
    noteWatchedBelow();
  }
  if (watched && owner_.scene_) owner_.scene_->watching_ = true;
}

void Transform::rotate(const Vector3& euler, Space space) {
  const Quaternion q = Quaternion::fromEuler(euler);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::rotate(const Vector3& axis, float degrees, Space space) {
  const Quaternion q = Quaternion::angleAxis(degrees, axis);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::translate(const Vector3& delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::lookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  const Vector3 dir = worldPoint - position();
  // Points closer than about 1e-6 units give no usable direction, so the rotation is kept.
  if (dir.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::lookRotation(dir, worldUp));
}

}  // namespace sg
