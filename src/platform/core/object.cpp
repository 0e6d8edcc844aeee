#include "platform/core/object.h"

#include <vector>

namespace sg {

// All game code runs on the main thread, so the table takes no lock.
struct ObjectTable {
  std::vector<ObjectSlot> slots{ObjectSlot{}};  // index 0 is never used
  std::vector<uint32_t> freeList;
  std::size_t live = 0;

  ObjectTable() { publish(); }
  // Objects that outlive the table at exit resolve to nothing rather than into freed memory.
  ~ObjectTable() {
    Object::slots_ = nullptr;
    Object::slotCount_ = 0;
  }
  void publish() const {
    Object::slots_ = slots.data();
    Object::slotCount_ = slots.size();
  }
};

namespace {

ObjectTable& table() {
  static ObjectTable t;
  return t;
}

}  // namespace

Object::Object() {
  ObjectTable& t = table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(ObjectSlot{});
    t.publish();
  }
  t.slots[index].object = this;
  id_ = ObjectId{index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  ObjectTable& t = table();
  ObjectSlot& s = t.slots[id_.index];
  s.object = nullptr;
  // Skip 0 on wrap-around: it means "null".
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(id_.index);
  --t.live;
  ++destroyedCount_;
}

std::size_t Object::liveCount() { return table().live; }

}  // namespace sg
