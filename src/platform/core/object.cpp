#include "platform/core/object.h"

#include <vector>

namespace sg {

// All game code runs on the main thread, so the table takes no lock.
struct ObjectTable {
  SlotTable<Object*> slots;
  std::size_t live = 0;

  ObjectTable() {
    slots.insert(nullptr);  // index 0 is never used
    publish();
  }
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
  const auto [index, generation] = t.slots.insert(this);
  t.publish();  // the table may have grown
  id_ = ObjectId{index, generation};
  ++t.live;
}

Object::~Object() {
  ObjectTable& t = table();
  t.slots.remove(id_.index);
  --t.live;
  ++destroyedCount_;
}

std::size_t Object::liveCount() { return table().live; }

}  // namespace sg
