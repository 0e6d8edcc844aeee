#pragma once
// What the object core needs from the program it runs in: the clock, input, the log, the store,
// the scenes, the scheduler, the device, a way to build object templates, and typed slots where
// the layers above core leave their systems (audio, physics) for components to find. The runtime
// fills it; core never sees the runtime itself.
//
// Rule: ask for a service each time you need it and keep no reference past the call; a system in
// a slot may be replaced or taken away between frames.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sg {

class Time;
class Input;
class Log;
class PrefsStore;
class SceneManager;
class Scheduler;
class Device;
class Settings;
class PhysicsStepper;
class GameObject;
class Scene;
struct Vector3;
struct Quaternion;

class Services;

// A weak reference to a program's services: resolves to nothing once they are gone (or going).
// Class-wide game services that outlive their scene keep one to reach the program they started in.
class ServicesRef {
 public:
  ServicesRef() = default;
  Services* get() const {
    auto p = self_.lock();
    return p ? *p : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { self_.reset(); }

 private:
  friend class Services;
  explicit ServicesRef(std::weak_ptr<Services* const> self) : self_(std::move(self)) {}
  std::weak_ptr<Services* const> self_;
};

class Services {
 public:
  virtual ~Services() = default;

  ServicesRef ref() const { return ServicesRef(self_); }

  virtual Time& time() = 0;
  virtual Input& input() = 0;
  virtual Log& log() = 0;
  virtual PrefsStore& prefs() = 0;
  virtual SceneManager& scenes() = 0;
  virtual Scheduler& scheduler() = 0;
  virtual Device& device() = 0;
  // The game's settings (links and ids it ships with).
  virtual Settings& settings() = 0;
  // True while a frame runs (components' hooks are on the stack).
  virtual bool inFrame() const = 0;
  // Builds the object template `name` into `scene` at a pose; nullptr, with a log line, when
  // there is no such template or no template files at all.
  virtual GameObject* instantiate(Scene& scene, const std::string& name, const Vector3& position,
                                  const Quaternion& rotation, GameObject* parent = nullptr) = 0;
  // Whether an object template of that name exists.
  virtual bool hasTemplate(const std::string& name) const = 0;
  // The template `name` built as a detached object tree, in no scene yet (the loaded resource,
  // which the caller may change before a scene adopts it); nullptr with `error` set on failure.
  virtual std::unique_ptr<GameObject> loadTemplate(const std::string& name, std::string& error) = 0;
  // Installs the physics side of the fixed step (the physics layer's system), replacing any.
  virtual void setPhysics(std::unique_ptr<PhysicsStepper> physics) = 0;

  // Typed slots. T may be incomplete where it is looked up: the slot is found by a number each
  // type gets once, never by its definition.
  template <class T>
  T* find() const {
    const std::size_t i = slotOf<T>();
    return i < slots_.size() ? static_cast<T*>(slots_[i]) : nullptr;
  }
  template <class T>
  void provide(T* system) {
    const std::size_t i = slotOf<T>();
    if (slots_.size() <= i) slots_.resize(i + 1, nullptr);
    slots_[i] = system;
  }
  // Empties T's slot if it still holds `system` (a replaced system leaves its successor alone).
  template <class T>
  void withdraw(const T* system) {
    const std::size_t i = slotOf<T>();
    if (i < slots_.size() && slots_[i] == system) slots_[i] = nullptr;
  }

  // State a layer above core keeps for the whole program (the vehicle kit's pedals on screen),
  // in T's slot of program-owned state: made on first use, gone with the program, so every run
  // starts without it. T needs a definition here, and a default constructor.
  template <class T>
  T& state() {
    const std::size_t i = slotOf<T>();
    if (owned_.size() <= i) owned_.resize(i + 1);
    if (!owned_[i]) owned_[i] = std::make_shared<T>();
    return *static_cast<T*>(owned_[i].get());
  }

 protected:
  // Every reference handed out resolves to nothing from here on: the first thing the owner does
  // when it goes.
  void revokeRefs() { self_.reset(); }

 private:
  std::shared_ptr<Services* const> self_ = std::make_shared<Services* const>(this);
  static std::size_t nextSlot();
  template <class T>
  static std::size_t slotOf() {
    static const std::size_t slot = nextSlot();
    return slot;
  }
  std::vector<void*> slots_;
  std::vector<std::shared_ptr<void>> owned_;  // shared_ptr<void> keeps each T's own deleter
};

}  // namespace sg
