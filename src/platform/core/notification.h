#pragma once
// A multicast notification whose listeners belong to engine objects: a listener whose owner is
// gone is skipped and dropped, so no callback ever reaches a destroyed component. Class-wide
// notifications outlive scenes; this is what keeps them safe.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace sg {

template <class... Args>
class Notification {
 public:
  using Listener = std::function<void(Args...)>;

  void add(const Object& owner, Listener fn) {
    dropDead();
    entries_.push_back(Entry{owner.id(), std::move(fn)});
  }
  // Drops every listener of `owner`.
  void remove(const Object& owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner.id() || !alive(e); });
  }
  void clear() { entries_.clear(); }
  // Live listeners only: one whose owner is gone does not count.
  std::size_t listenerCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), alive));
  }
  bool hasListeners() const { return listenerCount() > 0; }
  // Calls this moment's live listeners in the order they were added; a listener may add or
  // remove listeners, or destroy owners, while it runs.
  void raise(Args... args) {
    dropDead();
    const std::vector<Entry> now = entries_;
    for (const Entry& e : now)
      if (alive(e)) e.fn(args...);
  }

 private:
  struct Entry {
    ObjectId owner;
    Listener fn;
  };
  static bool alive(const Entry& e) { return Object::resolve(e.owner) != nullptr; }
  void dropDead() {
    std::erase_if(entries_, [](const Entry& e) { return !alive(e); });
  }
  std::vector<Entry> entries_;
};

}  // namespace sg
