/*
 * Adapts a parsed nlohmann JSON tree to the FieldValue interface through a table of functions
 * working on untyped node pointers. jsonField pairs a node's address with that table, and index
 * and key lookups return addresses inside the same tree, so walking down copies no nodes. Library
 * type errors leave as LoadError.
 */
#include "platform/assets/json_field.h"

#include "platform/core/type_registry.h"

namespace sg {

namespace {

using nlohmann::json;

const json& node(const void* n) { return *static_cast<const json*>(n); }

// A read of the wrong type is a bad value in the file: it is reported like any other.
template <class T>
T read(const void* n) {
  try {
    // get converts between number types without throwing: 2.7 read as long long gives 2. A string
    // read as a number does throw.
    return node(n).get<T>();
  } catch (const json::exception& e) {
    throw LoadError(e.what());
  }
}

FieldValue::Type typeOf(const void* n) {
  switch (node(n).type()) {
    case json::value_t::boolean:
      return FieldValue::Type::Bool;
    case json::value_t::number_integer:
      return FieldValue::Type::Int;
    case json::value_t::number_unsigned:
      return FieldValue::Type::Unsigned;
    case json::value_t::number_float:
      return FieldValue::Type::Float;
    case json::value_t::string:
      return FieldValue::Type::String;
    case json::value_t::array:
      return FieldValue::Type::Array;
    case json::value_t::object:
      return FieldValue::Type::Object;
    default:
      return FieldValue::Type::Null;
  }
}

// Entries are matched to the members of Ops by position, so their order must follow that struct.
const FieldValue::Ops kJsonOps{
    typeOf,
    [](const void* n) { return read<bool>(n); },
    [](const void* n) { return read<long long>(n); },
    [](const void* n) { return read<unsigned long long>(n); },
    [](const void* n) { return read<double>(n); },
    [](const void* n) { return read<std::string>(n); },
    [](const void* n) -> std::size_t { return node(n).is_array() || node(n).is_object() ? node(n).size() : 0; },
    [](const void* n, std::size_t i) -> const void* {
      const json& j = node(n);
      // The bounds test comes first because operator[] on a const array does not check the index.
      return j.is_array() && i < j.size() ? &j[i] : nullptr;
    },
    [](const void* n, std::string_view key) -> const void* {
      const json& j = node(n);
      if (!j.is_object()) return nullptr;
      const auto it = j.find(key);
      // A missing key gives nullptr, while a key holding null gives a pointer to a null node.
      return it == j.end() ? nullptr : &*it;
    },
    [](const void* n, std::vector<std::pair<std::string, const void*>>& out) {
      const json& j = node(n);
      if (!j.is_object()) return;
      for (auto it = j.begin(); it != j.end(); ++it) out.emplace_back(it.key(), &*it);
    },
    [](const void* n) { return node(n).dump(); },
};

}  // namespace

FieldValue jsonField(const json& value) { return FieldValue(&value, &kJsonOps); }

}  // namespace sg
