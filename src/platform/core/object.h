#pragma once
// Every engine object (scene object or component) has an id {index, generation}. Handles hold
// the id, never a raw pointer, so a reference that outlives its target resolves to nothing.
#include <cstdint>

namespace sg {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is the null id
  constexpr bool isNull() const { return generation == 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

  // The live object behind an id, or nullptr once it has been destroyed.
  static Object* resolve(ObjectId id);
  static std::size_t liveCount();

 private:
  ObjectId id_;
};

// Weak handle to an engine object of type T.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}

  // The generation check guarantees the slot still holds the object the handle was made from,
  // which had type T, so the downcast is safe.
  T* get() const { return static_cast<T*>(Object::resolve(id_)); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return get() == o; }

 private:
  ObjectId id_;
};

}  // namespace sg
