#pragma once
// Every engine object (scene object or component) has an id {index, generation}. Handles hold
// the id, never a raw pointer, so a reference that outlives its target resolves to nothing.
#include <cstddef>
#include <cstdint>

#include "platform/core/slot_table.h"

namespace sg {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is the null id
  constexpr bool isNull() const { return generation == 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object;

// One entry of the id table: the object living at an index and the generation it has there.
using ObjectSlot = SlotTable<Object*>::Slot;

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

  // The live object behind an id, or nullptr once it has been destroyed. Every handle resolves
  // through here many times a frame, so it reads the table in place, without a call.
  static Object* resolve(ObjectId id) {
    if (id.generation == 0 || id.index >= slotCount_) return nullptr;
    const ObjectSlot& s = slots_[id.index];
    return s.generation == id.generation ? s.value : nullptr;
  }
  static std::size_t liveCount();
  // Rises whenever an object is destroyed. While it stays the same, ids that resolved before
  // still resolve, so a holder of many handles need not check them again.
  static uint64_t destroyedCount() { return destroyedCount_; }

 private:
  friend struct ObjectTable;
  // A view of the table that object.cpp owns, kept up to date as it grows (null before the first
  // object and after the table is gone at exit).
  static inline const ObjectSlot* slots_ = nullptr;
  static inline std::size_t slotCount_ = 0;
  static inline uint64_t destroyedCount_ = 0;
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
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return get() == o; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  ObjectId id_;
};

}  // namespace sg
