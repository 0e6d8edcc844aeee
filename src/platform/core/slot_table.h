#pragma once
// Records addressed by {index, generation}: the one table behind object ids and the physics
// backends' body and wheel ids. A freed slot gets a new generation, so ids still held elsewhere
// resolve to nothing; generation 0 is never handed out (it means "null").
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sg {

template <class Value>
class SlotTable {
 public:
  struct Slot {
    uint32_t generation = 1;
    Value value{};
  };

  // Returns {index, generation} of the slot now holding `value`.
  std::pair<uint32_t, uint32_t> insert(Value value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    slots_[index].value = std::move(value);
    return {index, slots_[index].generation};
  }

  // The slot's value when the generation still matches, else nullptr.
  Value* find(uint32_t index, uint32_t generation) {
    if (generation == 0 || index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    return s.generation == generation ? &s.value : nullptr;
  }
  const Value* find(uint32_t index, uint32_t generation) const {
    return const_cast<SlotTable*>(this)->find(index, generation);
  }

  // Takes the value out and retires the id (and every copy of it). The caller checked it is live.
  Value remove(uint32_t index) {
    Slot& s = slots_[index];
    Value out = std::move(s.value);
    s.value = Value{};
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(index);
    return out;
  }

  // The slots in index order, for a reader that resolves ids in place (object handles).
  const Slot* data() const { return slots_.data(); }
  std::size_t size() const { return slots_.size(); }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace sg
