#include "platform/core/object.h"

#include <vector>

namespace sg {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// All game code runs on the main thread, so the table takes no lock.
struct Table {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used
  std::vector<uint32_t> freeList;
  std::size_t live = 0;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

Object::Object() {
  Table& t = table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = this;
  id_ = ObjectId{index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[id_.index];
  s.object = nullptr;
  // Skip 0 on wrap-around: it means "null".
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(id_.index);
  --t.live;
}

Object* Object::resolve(ObjectId id) {
  if (id.generation == 0) return nullptr;
  const Table& t = table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

std::size_t Object::liveCount() { return table().live; }

}  // namespace sg
