/*
 * Reads designer values and argument text into typed values, and keeps the table of component
 * types that lookups by name or by C++ type go through. Registration describes a type into a
 * TypeInfo, which `insert` then takes over and indexes. Loading finds a field there, and its
 * setter runs a codec that either writes a checked value or throws LoadError. Method calls take
 * the same route through the component's TypeInfo, and `resetClassWide` returns the state shared
 * by a whole class to its start values.
 */
#include "platform/core/type_registry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sg {

// Linear search, so the first of two fields with one name wins. The pointer leads into the
// `fields` vector and is good only until that vector grows.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

int parseIntText(std::string_view text) {
  int v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  const bool plus = !text.empty() && *b == '+';
  if (plus) ++b;
  const auto res = std::from_chars(b, e, v);
  // from_chars takes a leading '-' but no '+', so the plus is skipped by hand. "+5" gives 5; "+-5"
  // would then read as -5 and is refused here. "12a" stops before the end, and "2147483648" sets
  // an error code.
  if (text.empty() || (plus && b != e && *b == '-') || res.ec != std::errc() || res.ptr != e)
    throw LoadError("\"" + std::string(text) + "\" is not a whole number");
  return v;
}

float parseFloatText(std::string_view text) {
  // from_chars: the same digits read the same under any locale, and nothing but a plain decimal
  // number is taken (no hex, no blanks, no inf or nan).
  float v = 0.0f;
  const char* b = text.data();
  const char* e = b + text.size();
  const bool plus = !text.empty() && *b == '+';
  if (plus) ++b;
  const auto res = std::from_chars(b, e, v, std::chars_format::general);
  // from_chars also accepts the words "inf" and "nan", which is why the result is tested for being
  // finite.
  if (text.empty() || (plus && b != e && *b == '-') || res.ec != std::errc() || res.ptr != e || !std::isfinite(v))
    throw LoadError("\"" + std::string(text) + "\" is not a number");
  return v;
}

bool parseBoolText(std::string_view text) {
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  throw LoadError("\"" + std::string(text) + "\" is not true or false");
}

// The wording carries its own article because callers append it straight after "got ".
std::string jsonTypeName(const FieldValue& j) {
  switch (j.type()) {
    case FieldValue::Type::Null:
      return "null";
    case FieldValue::Type::Bool:
      return "a boolean";
    case FieldValue::Type::Int:
    case FieldValue::Type::Unsigned:
      return "a whole number";
    case FieldValue::Type::Float:
      return "a number";
    case FieldValue::Type::String:
      return "a string";
    case FieldValue::Type::Array:
      return "an array";
    case FieldValue::Type::Object:
      return "an object";
  }
  return "a value";
}

namespace {

// A JSON number as a float; one that does not fit (1e300, and so every position or key beyond the
// float range) is an error, as for a plain float field.
float finiteFloat(const FieldValue& n) {
  const float v = n.get<float>();
  if (!std::isfinite(v)) throw LoadError("number out of the float range");
  return v;
}

}  // namespace

Vector3 parseVectorJson(const FieldValue& j) {
  // The size is tested before the elements are indexed, so a short array goes to the error below.
  if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
    return {finiteFloat(j[0]), finiteFloat(j[1]), finiteFloat(j[2])};
  throw LoadError("expected a vector [x, y, z], got " + jsonTypeName(j));
}

AnimationCurve parseCurveJson(const FieldValue& j) {
  // [[time, value, inTangent, outTangent], ...]; tangents may be left out (flat).
  if (!j.is_array()) throw LoadError("expected a curve [[time, value, in, out], ...], got " + jsonTypeName(j));
  std::vector<Keyframe> keys;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const FieldValue k = j[i];
    try {
      // Three numbers are refused: tangents come as a pair or not at all.
      if (!k.is_array() || (k.size() != 2 && k.size() != 4))
        throw LoadError("a curve key is [time, value] or [time, value, inTangent, outTangent]");
      for (const FieldValue n : k)
        if (!n.is_number()) throw LoadError("curve keys hold numbers only");
      Keyframe kf{finiteFloat(k[0]), finiteFloat(k[1]), 0, 0};
      if (k.size() == 4) {
        kf.inTangent = finiteFloat(k[2]);
        kf.outTangent = finiteFloat(k[3]);
      }
      keys.push_back(kf);
    } catch (const LoadError& e) {
      // A bad second key reads "1: curve keys hold numbers only"; in an array of curves the array
      // codec puts its own index in front.
      throw LoadError(std::to_string(i) + ": " + e.what());  // the key's place in the curve
    }
  }
  return AnimationCurve(std::move(keys));
}

// Like the codecs below, this writes `out` only after the checks have passed, so a throw leaves
// the field as it was.
void FieldCodec<bool>::fromJson(bool& out, const FieldValue& j, RefResolver&) {
  if (!j.is_boolean()) throw LoadError("expected true or false, got " + jsonTypeName(j));
  out = j.get<bool>();
}

void FieldCodec<int>::fromJson(int& out, const FieldValue& j, RefResolver&) {
  if (!j.is_number_integer()) throw LoadError("expected a whole number, got " + jsonTypeName(j));
  // Huge unsigned literals would wrap through long long; they are out of range like any other.
  if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX))
    throw LoadError("number out of the 32-bit range");
  const auto v = j.get<long long>();
  // Values not flagged unsigned meet their limits here: -3000000000 fails the lower one.
  if (v < INT32_MIN || v > INT32_MAX) throw LoadError("number out of the 32-bit range");
  out = static_cast<int>(v);
}

void FieldCodec<float>::fromJson(float& out, const FieldValue& j, RefResolver&) {
  if (!j.is_number()) throw LoadError("expected a number, got " + jsonTypeName(j));
  const float v = j.get<float>();
  if (!std::isfinite(v)) throw LoadError("number out of the float range");
  out = v;
}

void FieldCodec<std::string>::fromJson(std::string& out, const FieldValue& j, RefResolver&) {
  if (!j.is_string()) throw LoadError("expected a string, got " + jsonTypeName(j));
  out = j.get<std::string>();
}

void FieldCodec<TemplateRef>::fromJson(TemplateRef& out, const FieldValue& j, RefResolver& r) {
  if (j.is_null()) {
    out = {};
    return;
  }
  if (!j.is_string()) throw LoadError("expected a template name, got " + jsonTypeName(j));
  const auto name = j.get<std::string>();
  // Only the name is kept, so a missing template is reported at decoding, not at first use.
  if (!r.hasTemplate(name)) throw LoadError("no object template named \"" + name + "\"");
  out.name = name;
}

// The reference is valid until the next field is added to the same `info`, so the caller must fill
// it in at once.
FieldInfo& appendField(TypeInfo& info, std::string name, FieldKind kind) {
  FieldInfo& f = info.fields.emplace_back();
  f.name = std::move(name);
  f.kind = kind;
  return f;
}

// Null clears a reference, while a path that finds nothing is an error. Both the object and the
// component codec rely on this difference.
GameObject* resolveObjectRef(const FieldValue& j, RefResolver& r) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw LoadError("expected an object path, got " + jsonTypeName(j));
  const auto path = j.get<std::string>();
  GameObject* o = r.findObject(path);
  if (!o) throw LoadError("no object at path \"" + path + "\"");
  return o;
}

TypeRegistry& TypeRegistry::instance() {
  // Built on first use, so SG_COMPONENT statics in any source file can register during start-up,
  // whatever their order.
  static TypeRegistry r([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
  return r;
}

const TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
  // Taken before the move empties `info`. The TypeInfo itself stays at its heap address when
  // `owned_` grows.
  const TypeInfo* raw = info.get();
  owned_.push_back(std::move(info));
  byType_[raw->type] = raw;
  // A second type under a taken name must not replace the first: objects of the first type point
  // at their TypeInfo. Scene files and scripts keep reaching the first; say so once.
  if (!byName_.emplace(raw->name, raw).second && warn_)
    warn_("two component types are registered as \"" + raw->name + "\"; names reach the first one");
  return *raw;
}

void TypeRegistry::resetClassWide() const {
  // Walks `owned_` rather than the name map, so a type whose name was already taken is restarted
  // too.
  for (const auto& info : owned_) {
    // Member fields have no `restart`, and calling an empty std::function would throw.
    for (const FieldInfo& f : info->fields)
      if (f.restart) f.restart();
    for (const auto& restart : info->classWideRestarts) restart();
  }
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Names come out in the map's sorted order, a name registered twice appearing once.
std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [n, _] : byName_) out.push_back(n);
  return out;
}

bool TypeRegistry::call(Component& c, std::string_view method, const MethodArg& arg) {
  const TypeInfo* t = c.typeInfo();
  if (!t) return false;
  const MethodInfo* m = t->method(method);
  if (!m) return false;
  // The argument text is converted inside this call. A method taking an int, called with the
  // default empty argument, therefore throws LoadError instead of returning false.
  m->call(&c, arg);
  return true;
}

}  // namespace sg
