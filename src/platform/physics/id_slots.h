#pragma once
// Private to the physics backends: owned records addressed by BodyId or WheelId, on the shared
// generation-slot table.
#include <cstdint>
#include <memory>

#include "platform/core/slot_table.h"

namespace sg {

template <class Id, class T>
class IdSlots {
 public:
  Id insert(std::unique_ptr<T> value) {
    const auto [index, generation] = table_.insert(std::move(value));
    return Id{index, generation};
  }

  T* find(Id id) const {
    const std::unique_ptr<T>* p = table_.find(id.index, id.generation);
    return p ? p->get() : nullptr;
  }

  // Takes the record out; the id (and every copy of it) goes stale.
  std::unique_ptr<T> remove(Id id) {
    if (find(id) == nullptr) return nullptr;
    return table_.remove(id.index);
  }

  // Live records in index order.
  template <class F>
  void forEach(F&& f) const {
    const auto* slots = table_.data();
    for (uint32_t i = 0; i < table_.size(); ++i)
      if (slots[i].value) f(Id{i, slots[i].generation}, *slots[i].value);
  }

 private:
  SlotTable<std::unique_ptr<T>> table_;
};

}  // namespace sg
