#include "platform/core/services.h"

namespace sg {

std::size_t Services::nextSlot() {
  // Slots are numbered on first use, on the main thread like all game code.
  static std::size_t count = 0;
  return count++;
}

}  // namespace sg
