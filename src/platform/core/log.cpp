#include "platform/core/log.h"

#include <cstdio>

namespace sg {

void Log::line(std::string_view text) {
  // The oldest half goes in one step, so that a line costs the same however long the game runs.
  if (lines_.size() >= 2 * kKeptLines) {
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() - kKeptLines));
  }
  lines_.emplace_back(text);
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

std::string Log::joined() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    out += '\n';
  }
  return out;
}

}  // namespace sg
