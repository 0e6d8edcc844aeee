#include "platform/core/value.h"

#include <charconv>
#include <cstdio>

namespace sg {
namespace {
std::string floatText(double x) {
  // Shortest text that reads back as the same float, which is what the game stored.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(x));
  return std::string(buf, res.ptr);
}
}  // namespace

std::string Value::toString() const {
  switch (kind) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return b ? "true" : "false";
    case Kind::Int:
      return std::to_string(i);
    case Kind::Float:
      return floatText(f);
    case Kind::String:
      return s;
    case Kind::Vector3:
      return "(" + floatText(v.x) + ", " + floatText(v.y) + ", " + floatText(v.z) + ")";
    case Kind::List: {
      std::string out = "[";
      for (std::size_t k = 0; k < list.size(); ++k) {
        if (k) out += ", ";
        out += list[k].toString();
      }
      return out + "]";
    }
  }
  return {};
}

}  // namespace sg
