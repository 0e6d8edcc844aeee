#pragma once
// The garages browse their display objects in a ring: past the last comes the first again.
#include <vector>

#include "frontend/panels.h"

namespace garage {

// The index `step` (+1 or -1) away from `index` in a ring of `count` display objects; 0 for an
// empty ring.
inline int ringStep(int index, int step, int count) {
  const int last = count - 1;
  const int next = index + step;
  if (next > last) return 0;
  if (next < 0) return last < 0 ? 0 : last;
  return next;
}

// Shows the display object at `index` and hides every other one.
inline void showOnly(const std::vector<sg::Handle<sg::GameObject>>& objects, int index) {
  for (const auto& o : objects) menu::show(o, false);
  if (index >= 0 && index < static_cast<int>(objects.size())) menu::show(objects[index], true);
}

}  // namespace garage
