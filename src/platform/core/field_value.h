#pragma once
// A designer value as field decoders see it: a number, text, list or keyed record read from a
// scene file, a template or a script. The assets layer shows its parsed files through this view,
// so the object core and every component compile without the file format's library. The names
// follow the usual JSON reader's (is_string(), get<float>(), items()...) so decoders read the same.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sg {

class FieldValue {
 public:
  enum class Type { Null, Bool, Int, Unsigned, Float, String, Array, Object };
  // How to read one kind of parsed node; the layer that parses provides one table for all nodes.
  struct Ops {
    Type (*type)(const void* node);
    bool (*toBool)(const void* node);
    long long (*toInt)(const void* node);
    unsigned long long (*toUnsigned)(const void* node);
    double (*toDouble)(const void* node);
    std::string (*toText)(const void* node);
    std::size_t (*size)(const void* node);
    const void* (*at)(const void* node, std::size_t index);         // nullptr past the end
    const void* (*member)(const void* node, std::string_view key);  // nullptr when absent
    void (*members)(const void* node, std::vector<std::pair<std::string, const void*>>& out);
    std::string (*dump)(const void* node);
  };

  FieldValue() = default;  // null
  FieldValue(const void* node, const Ops* ops) : node_(node), ops_(node ? ops : nullptr) {}

  Type type() const { return ops_ ? ops_->type(node_) : Type::Null; }
  bool is_null() const { return type() == Type::Null; }
  bool is_boolean() const { return type() == Type::Bool; }
  bool is_number_integer() const { return type() == Type::Int || type() == Type::Unsigned; }
  bool is_number_unsigned() const { return type() == Type::Unsigned; }
  bool is_number_float() const { return type() == Type::Float; }
  bool is_number() const { return is_number_integer() || is_number_float(); }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // Converts like the JSON reader: numbers to any number type, the rest only to their own type
  // (a mismatch throws the parser's own error, which decoders report with their place).
  template <class T>
  T get() const {
    if constexpr (std::is_same_v<T, bool>) {
      return ops_ && ops_->toBool(node_);
    } else if constexpr (std::is_integral_v<T>) {
      if (type() == Type::Unsigned) return static_cast<T>(ops_->toUnsigned(node_));
      return ops_ ? static_cast<T>(ops_->toInt(node_)) : T{};
    } else if constexpr (std::is_floating_point_v<T>) {
      return ops_ ? static_cast<T>(ops_->toDouble(node_)) : T{};
    } else {
      static_assert(std::is_same_v<T, std::string>, "a field value reads as bool, a number or std::string");
      return ops_ ? ops_->toText(node_) : std::string();
    }
  }

  std::size_t size() const { return ops_ ? ops_->size(node_) : 0; }
  bool empty() const { return size() == 0; }
  FieldValue operator[](std::size_t index) const {
    return ops_ ? FieldValue(ops_->at(node_, index), ops_) : FieldValue();
  }
  FieldValue operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
  // A missing key reads as null.
  FieldValue operator[](std::string_view key) const {
    return ops_ ? FieldValue(ops_->member(node_, key), ops_) : FieldValue();
  }
  FieldValue operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  bool contains(std::string_view key) const { return ops_ && ops_->member(node_, key) != nullptr; }
  // The keyed entries of a record, in the file's order of keys as its reader keeps them.
  std::vector<std::pair<std::string, FieldValue>> items() const {
    std::vector<std::pair<std::string, FieldValue>> out;
    if (!ops_) return out;
    std::vector<std::pair<std::string, const void*>> raw;
    ops_->members(node_, raw);
    out.reserve(raw.size());
    for (auto& [k, n] : raw) out.emplace_back(std::move(k), FieldValue(n, ops_));
    return out;
  }
  // The value written out in the file's own syntax.
  std::string dump() const { return ops_ ? ops_->dump(node_) : std::string("null"); }

  // Iteration over the entries of a list.
  class Iterator {
   public:
    Iterator(const FieldValue* v, std::size_t i) : v_(v), i_(i) {}
    FieldValue operator*() const { return (*v_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }

   private:
    const FieldValue* v_;
    std::size_t i_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, is_array() ? size() : 0); }

 private:
  const void* node_ = nullptr;
  const Ops* ops_ = nullptr;
};

}  // namespace sg
