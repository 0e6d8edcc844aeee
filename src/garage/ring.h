#pragma once
// The garages browse their display objects in a ring: past the last comes the first again.
#include <vector>

#include "frontend/panels.h"

namespace garage {

// The index `step` (+1 or -1) away from `index` in a ring of `count` display objects: past the
// last comes 0, below 0 the last. Each direction tests only its own end, so from an index past
// the ring "previous" gives index - 1. An empty ring stays at 0.
inline int ringStep(int index, int step, int count) {
  if (count <= 0) return 0;
  const int last = count - 1;
  if (step > 0) return index + 1 > last ? 0 : index + 1;
  return index - 1 < 0 ? last : index - 1;
}

// Shows the display object at `index` and hides every other one.
inline void showOnly(const std::vector<sg::Handle<sg::GameObject>>& objects, int index) {
  for (const auto& o : objects) menu::show(o, false);
  if (index >= 0 && index < static_cast<int>(objects.size())) menu::show(objects[index], true);
}

}  // namespace garage
