#pragma once
// A field or term value as scripts and tools see it.
#include <string>
#include <vector>

#include "platform/math/vector3.h"

namespace sg {

struct Value {
  enum class Kind { Null, Bool, Int, Float, String, Vector3, List };
  Kind kind = Kind::Null;
  bool b = false;
  long long i = 0;
  double f = 0.0;
  std::string s;
  sg::Vector3 v;
  std::vector<Value> list;

  static Value null() { return {}; }
  static Value ofBool(bool x) {
    Value r;
    r.kind = Kind::Bool;
    r.b = x;
    return r;
  }
  static Value ofInt(long long x) {
    Value r;
    r.kind = Kind::Int;
    r.i = x;
    return r;
  }
  static Value ofFloat(double x) {
    Value r;
    r.kind = Kind::Float;
    r.f = x;
    return r;
  }
  static Value ofString(std::string x) {
    Value r;
    r.kind = Kind::String;
    r.s = std::move(x);
    return r;
  }
  static Value ofVector(const sg::Vector3& x) {
    Value r;
    r.kind = Kind::Vector3;
    r.v = x;
    return r;
  }
  static Value ofList(std::vector<Value> x) {
    Value r;
    r.kind = Kind::List;
    r.list = std::move(x);
    return r;
  }

  bool isNumber() const { return kind == Kind::Int || kind == Kind::Float || kind == Kind::Bool; }
  double number() const {
    return kind == Kind::Int ? static_cast<double>(i) : kind == Kind::Bool ? (b ? 1.0 : 0.0) : f;
  }
  // The text a script prints: numbers in shortest round-trip form, true/false, names of objects.
  std::string toString() const;
};

}  // namespace sg
