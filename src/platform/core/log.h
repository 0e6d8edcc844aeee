#pragma once
// The game's text log: plain lines, written to standard error and kept for scripts and tests.
#include <string>
#include <string_view>
#include <vector>

namespace sg {

class Log {
 public:
  void line(std::string_view text);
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
