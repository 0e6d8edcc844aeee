#pragma once
// Behaviour components: attached to a scene object, called by the frame loop at fixed moments.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/vector3.h"

namespace sg {

class GameObject;
class Transform;
class Scene;
class Services;
class Time;
class Input;
class Log;
class PrefsStore;
class SceneManager;
class Scheduler;
class Device;
class Audio;
class PhysicsWorld;
class Collider;
struct TypeInfo;
class Routine;
struct TemplateRef;
struct Quaternion;

struct ContactPoint3 {
  Vector3 point;
  Vector3 normal;
};

// What a contact callback sees of the other side. Weak handles: a copy kept past the callback,
// or read after the callback destroyed the other object, resolves to nothing instead of freed
// memory (`collision.other->name()` reads as before while the object lives).
struct Collision {
  Handle<GameObject> other;  // the other collider's scene object
  Handle<Collider> otherCollider;
  std::vector<ContactPoint3> contacts;
};

struct PointerEvent {
  Vector3 position;  // screen point
  int pointer = 0;   // which pointer: 0 is the primary (the mouse), others further fingers
};

enum HookBit : uint32_t { kHookUpdate = 1u, kHookFixedUpdate = 2u, kHookLateUpdate = 4u };

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const TypeInfo* typeInfo() const { return type_; }
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Started, enabled, not destroyed and on an active object: the frame loop calls its per-frame
  // hooks. Kept up to date as those change, so the loop reads this one flag of the component.
  bool runsFrameHooks() const { return runnable_; }
  bool isDestroyed() const { return destroyed_; }
  bool hasStarted() const { return started_; }

  // Lifecycle hooks. Public so the frame loop can see which ones a type overrides.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDestroy() {}
  // Contact and trigger callbacks reach every component of an active object, enabled or not.
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  // The other collider, as a weak handle: it resolves to nothing once a callback destroyed the
  // other object, also later in the same call (`other->gameObject()` reads as before while it lives).
  virtual void onTriggerEnter(const Handle<Collider>& /*other*/) {}
  virtual void onTriggerExit(const Handle<Collider>& /*other*/) {}
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  // After a designer field of this component was set through the type registry (scene files,
  // scripts, tools); before awake for the values a scene file sets.
  virtual void onValidate() {}

  // Services of the runtime this component's scene runs in.
  Services& services() const;
  Time& time() const;
  Input& input() const;
  Log& log() const;
  PrefsStore& prefs() const;
  SceneManager& scenes() const;
  Device& device() const;
  // The audio service (include "platform/audio/audio.h" to use it); nullptr in a host that runs
  // without one, where sounds stay silent.
  Audio* audio() const;

  // Delayed calls of a method of this component, by its registered name, in scaled seconds.
  void invoke(std::string_view method, float delaySeconds);
  void cancelInvoke(std::string_view method = {});
  bool isInvoking(std::string_view method) const;
  // Timed routine owned by this component; stops when the component or its object goes away.
  void startRoutine(Routine routine);
  void stopAllRoutines();

  // Instantiates an object template into this component's scene; nullptr when it has none.
  GameObject* instantiate(const TemplateRef& tmpl, const Vector3& position, const Quaternion& rotation);
  // Destroys an object at the end of the frame, or after a delay in scaled seconds.
  void destroy(GameObject& object, float delaySeconds = 0.0f);
  void destroy(Component& component);

  uint32_t hooks() const { return hooks_; }
  void setHooks(uint32_t h) { hooks_ = h; }

  // Components are kept in pools by size: those of one type made one after another lie one after
  // another in memory, and the frame loop, which visits them in the order they came, walks
  // memory in order. (Sanitizer builds use the ordinary heap, which sees use after free.)
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  // Components aligned beyond the pools' 16 bytes come from the heap.
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  // The unsized global forms: clang builds without sized deallocation.
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { ::operator delete(p, align); }

 private:
  friend class GameObject;
  friend class Scene;
  friend class Prototype;
  void refreshRunnable();

  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint32_t hooks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;  // onEnable ran without a matching onDisable
  bool started_ = false;
  bool destroyed_ = false;
  bool runnable_ = false;  // runsFrameHooks()
  // Where this component sits in its scene's list of all components and its three hook lists
  // (kNotListed where it is in none), so leaving them is one step.
  static constexpr uint32_t kNotListed = UINT32_MAX;
  uint32_t listSlot_[4] = {kNotListed, kNotListed, kNotListed, kNotListed};
};

// Which per-frame hooks a component type overrides; the frame loop only visits those.
template <class T>
constexpr uint32_t hookMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>) m |= kHookLateUpdate;
  return m;
}

}  // namespace sg
