#pragma once
// Private to the physics backends: records addressed by {index, generation} ids. A removed
// record's slot gets a new generation, so ids still held elsewhere resolve to nothing.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sg {

template <class Id, class T>
class IdSlots {
 public:
  Id insert(std::unique_ptr<T> value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[index].value = std::move(value);
    return Id{index, slots_[index].generation};
  }

  T* find(Id id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.value.get() : nullptr;
  }

  // Takes the record out; the id (and every copy of it) goes stale.
  std::unique_ptr<T> remove(Id id) {
    if (find(id) == nullptr) return nullptr;
    Slot& s = slots_[id.index];
    std::unique_ptr<T> out = std::move(s.value);
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
    return out;
  }

  // Live records in index order.
  template <class F>
  void forEach(F&& f) const {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].value) f(Id{i, slots_[i].generation}, *slots_[i].value);
    }
  }

 private:
  struct Slot {
    uint32_t generation = 1;
    std::unique_ptr<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace sg
