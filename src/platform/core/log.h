#pragma once
// The game's text log: plain lines, written to standard error and kept for scripts and tests.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sg {

class Log {
 public:
  // Memory keeps a tail of the log, never all of it: a long game would otherwise grow by every
  // line it ever wrote. At least this many of the latest lines are kept, at most twice as many.
  static constexpr std::size_t kKeptLines = 1000;

  void line(std::string_view text);
  // The kept tail, oldest first.
  const std::vector<std::string>& lines() const { return lines_; }
  std::string joined() const;
  std::string last() const { return lines_.empty() ? std::string() : lines_.back(); }
  void setEcho(bool echo) { echo_ = echo; }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool echo_ = true;
};

}  // namespace sg
