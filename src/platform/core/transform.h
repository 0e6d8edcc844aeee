#pragma once
// The pose of a scene object relative to its parent. Scale is kept for the designer but does not
// compose into child poses: colliders and meshes carry their own sizes.
//
// The world pose is cached behind a dirty flag: a write marks the object and everything under it
// stale, and the next read walks up only as far as the first fresh parent. An object can be
// watched (the physics layer watches the objects its bodies are made of): a write by game code to
// it or an ancestor puts it on its scene's list of moved objects, so nobody has to poll.
#include <cstddef>
#include <cstdint>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace sg {

class GameObject;
class Scene;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  std::size_t childCount() const;
  Transform* child(std::size_t i) const;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.toEuler(); }
  void setLocalPosition(const Vector3& p);
  void setLocalRotation(const Quaternion& q);
  void setLocalScale(const Vector3& s) { localScale_ = s; }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::fromEuler(e)); }

  Vector3 position() const {
    refresh();
    return worldPosition_;
  }
  Quaternion rotation() const {
    refresh();
    return worldRotation_;
  }
  Vector3 eulerAngles() const { return rotation().toEuler(); }
  void setPosition(const Vector3& p);
  void setRotation(const Quaternion& q);
  void setEulerAngles(const Vector3& e) { setRotation(Quaternion::fromEuler(e)); }
  // setPosition then setRotation, as one write.
  void setPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  // Rotates by Euler angles (degrees) about the object's own axes, or the world axes.
  void rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void translate(const Vector3& delta, Space space = Space::Self);
  void lookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
  void lookAt(const Transform& target) { lookAt(target.position()); }
  // Both parts of the world pose at once.
  void worldPose(Vector3& position, Quaternion& rotation) const {
    refresh();
    position = worldPosition_;
    rotation = worldRotation_;
  }
  Vector3 transformPoint(const Vector3& local) const {
    refresh();
    return worldPosition_ + worldRotation_ * local;
  }
  Vector3 inverseTransformPoint(const Vector3& world) const {
    refresh();
    return worldRotation_.inverse() * (world - worldPosition_);
  }

  // Bumped on every pose change by game code.
  uint64_t version() const { return version_; }
  // Pose write from the physics layer: no move by game code, so nobody watching hears of it.
  void setWorldPoseFromPhysics(const Vector3& p, const Quaternion& q);

  // Watching (the physics layer): see the top of this file.
  void setWatched(bool watched);
  bool watched() const { return watched_; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class Prototype;
  // Computes the cached world pose if it is stale. The same operations in the same order as
  // composing the parents' poses from the root down each time, so the same bits.
  void refresh() const {
    if (!worldDirty_) return;
    recompute();
  }
  void recompute() const;
  void markDirty();    // this object and all below it
  void reportMoved();  // watchers in this subtree hear of a move by game code
  void reportMovedIn(const Scene& scene);
  void changed();  // a local write by game code
  void noteWatchedMove();
  // Something below may need reporting again (a child came, an object started being watched).
  void forgetReported();
  // This subtree holds a watched object: it and the objects above it are walked by reportMoved.
  void noteWatchedBelow();

  GameObject& owner_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  uint64_t version_ = 0;
  mutable bool worldDirty_ = true;
  bool watched_ = false;
  bool queued_ = false;  // on the scene's list of moved objects
  // The scene's round of moves in which every watched object in this subtree was put on its
  // list: a car written several times a frame walks its parts once.
  uint64_t reportedRound_ = 0;
  // Some object in this subtree, itself included, is or was watched; a subtree without one (a
  // car's meshes) is not walked when its parent moves.
  bool watchedBelow_ = false;
};

}  // namespace sg
