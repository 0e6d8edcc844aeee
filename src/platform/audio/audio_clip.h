#pragma once
#include <string>

namespace sg {

// A sound by name; the library of clips gives each its length in seconds.
struct AudioClip {
  std::string name;
  float length = 0.0f;
  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

}  // namespace sg
