#include "platform/core/log.h"

#include <cstdio>

namespace sg {

void Log::line(std::string_view text) {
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
