#pragma once
// One registry of component types: name, factory, designer fields and methods callable by name.
// The scene loader, buttons, delayed calls, named messages and the scenario interpreter all use it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_value.h"
#include "platform/core/game_object.h"
#include "platform/core/value.h"
#include "platform/math/animation_curve.h"

namespace sg {

// A failed load or a bad value: the message says what is wrong; callers add where.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Name of a stored object template (resource loaded by name at run time).
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
};

class Services;

// What field decoding needs from the place it decodes in.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual GameObject* findObject(std::string_view path) = 0;
  virtual bool hasTemplate(std::string_view name) = 0;
  // The services of the runtime being loaded into (decoders of values an upper layer owns, such
  // as clips by name, find their system there); nullptr where there is none.
  virtual Services* services() = 0;
};

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vector3,
  Enum,
  Curve,
  AudioClip,
  ObjectRef,
  ComponentRef,
  TemplateRef,
  Array
};

// Where a copied object tree (a template's kept prototype, cloned) finds the counterpart of an
// object of the original: references inside the tree follow the copy.
class ObjectRemap {
 public:
  virtual ~ObjectRemap() = default;
  virtual Object* counterpart(const Object* original) const = 0;  // nullptr stays nullptr
};

// Copies a field value from one component to another of the same type. References are remapped
// into the copy; a type holding references inside a struct of its own specialises this.
template <class F, class = void>
struct RefRemap {
  static void copy(F& dst, const F& src, const ObjectRemap&) { dst = src; }
};
template <class T>
struct RefRemap<Handle<T>> {
  static void copy(Handle<T>& dst, const Handle<T>& src, const ObjectRemap& m) {
    dst = static_cast<T*>(m.counterpart(src.get()));
  }
};
template <class T>
struct RefRemap<std::vector<T>> {
  static void copy(std::vector<T>& dst, const std::vector<T>& src, const ObjectRemap& m) {
    dst.resize(src.size());
    for (std::size_t k = 0; k < src.size(); ++k) {
      T item = dst[k];
      RefRemap<T>::copy(item, src[k], m);
      dst[k] = std::move(item);
    }
  }
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool isStatic = false;
  std::function<void(Component*, const FieldValue&, RefResolver&)> setJson;
  // Member fields: the value of `src` into `dst` (same type), references remapped.
  std::function<void(Component* dst, const Component* src, const ObjectRemap&)> copy;
  std::function<Value(Component*)> get;
  // For reference fields: the referenced object / component (index into an array, or -1).
  std::function<GameObject*(Component*, int)> object;
  std::function<Component*(Component*, int)> component;
  // Class-wide fields: puts the variable back to the value it held when its type registered.
  std::function<void()> restart;
};

// Puts `variable` back to the value it holds now. The variable is defined before its type
// registers (in the same file, above the registration), so "now" is its start value.
template <class F>
std::function<void()> restartsAt(F* variable) {
  return [variable, start = F(*variable)] { *variable = start; };
}

// How a field's value leads to objects, for reference fields and arrays of them.
template <class F>
struct RefAccess {
  static GameObject* object(const F&, int) { return nullptr; }
  static Component* component(const F&, int) { return nullptr; }
  static constexpr bool isRef = false;
};
template <>
struct RefAccess<Handle<GameObject>> {
  static GameObject* object(const Handle<GameObject>& h, int) { return h.get(); }
  static Component* component(const Handle<GameObject>&, int) { return nullptr; }
  static constexpr bool isRef = true;
};
template <class T>
struct RefAccess<Handle<T>> {
  static GameObject* object(const Handle<T>& h, int) {
    T* c = h.get();
    return c ? &c->gameObject() : nullptr;
  }
  static Component* component(const Handle<T>& h, int) { return h.get(); }
  static constexpr bool isRef = true;
};
template <class T>
struct RefAccess<std::vector<T>> {
  static GameObject* object(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? RefAccess<T>::object(v[i], -1) : nullptr;
  }
  static Component* component(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? RefAccess<T>::component(v[i], -1) : nullptr;
  }
  static constexpr bool isRef = RefAccess<T>::isRef;
};

struct MethodArg {
  enum class Kind { None, String, Int, Float };
  Kind kind = Kind::None;
  std::string text;  // as given; converted to what the method takes
  static MethodArg none() { return {}; }
  static MethodArg ofString(std::string s) { return {Kind::String, std::move(s)}; }
  static MethodArg ofInt(int v) { return {Kind::Int, std::to_string(v)}; }
};

struct MethodInfo {
  std::string name;
  MethodArg::Kind takes = MethodArg::Kind::None;
  std::function<void(Component*, const MethodArg&)> call;  // throws LoadError on a bad argument
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> factory;
  uint32_t hooks = 0;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Class-wide state that is no designer field (listeners of a class-wide notification, a cached
  // service), restarted with the class-wide fields.
  std::vector<std::function<void()>> classWideRestarts;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
};

// ---- field codecs -------------------------------------------------------------------------
// FieldCodec<T> turns a designer value into a T and a T into what scripts read. A layer that owns
// a value type puts its codec next to the type (FieldCodec<AudioClip> beside AudioClip).

int parseIntText(std::string_view text);      // throws LoadError
float parseFloatText(std::string_view text);  // throws LoadError
bool parseBoolText(std::string_view text);    // throws LoadError
Vector3 parseVectorJson(const FieldValue& j);
AnimationCurve parseCurveJson(const FieldValue& j);
std::string jsonTypeName(const FieldValue& j);

template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static void fromJson(bool& out, const FieldValue& j, RefResolver&);
  static Value toValue(bool v) { return Value::ofBool(v); }
};

template <>
struct FieldCodec<int> {
  static constexpr FieldKind kind = FieldKind::Int;
  static void fromJson(int& out, const FieldValue& j, RefResolver&);
  static Value toValue(int v) { return Value::ofInt(v); }
};

template <>
struct FieldCodec<float> {
  static constexpr FieldKind kind = FieldKind::Float;
  static void fromJson(float& out, const FieldValue& j, RefResolver&);
  static Value toValue(float v) { return Value::ofFloat(v); }
};

template <>
struct FieldCodec<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static void fromJson(std::string& out, const FieldValue& j, RefResolver&);
  static Value toValue(const std::string& v) { return Value::ofString(v); }
};

template <>
struct FieldCodec<Vector3> {
  static constexpr FieldKind kind = FieldKind::Vector3;
  static void fromJson(Vector3& out, const FieldValue& j, RefResolver&) { out = parseVectorJson(j); }
  static Value toValue(const Vector3& v) { return Value::ofVector(v); }
};

template <>
struct FieldCodec<AnimationCurve> {
  static constexpr FieldKind kind = FieldKind::Curve;
  static void fromJson(AnimationCurve& out, const FieldValue& j, RefResolver&) { out = parseCurveJson(j); }
  static Value toValue(const AnimationCurve& c) { return Value::ofString(std::to_string(c.keys().size()) + " keys"); }
};

template <>
struct FieldCodec<TemplateRef> {
  static constexpr FieldKind kind = FieldKind::TemplateRef;
  static void fromJson(TemplateRef& out, const FieldValue& j, RefResolver& r);
  static Value toValue(const TemplateRef& t) { return t.empty() ? Value::null() : Value::ofString(t.name); }
};

GameObject* resolveObjectRef(const FieldValue& j, RefResolver& r);

template <>
struct FieldCodec<Handle<GameObject>> {
  static constexpr FieldKind kind = FieldKind::ObjectRef;
  static void fromJson(Handle<GameObject>& out, const FieldValue& j, RefResolver& r) { out = resolveObjectRef(j, r); }
  static Value toValue(const Handle<GameObject>& h) {
    GameObject* o = h.get();
    return o ? Value::ofString(o->name()) : Value::null();
  }
};

// A reference to a component: the object's path; the first component of the field's type on it.
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr FieldKind kind = FieldKind::ComponentRef;
  static void fromJson(Handle<T>& out, const FieldValue& j, RefResolver& r) {
    GameObject* o = resolveObjectRef(j, r);
    if (!o) {
      out = nullptr;
      return;
    }
    T* c = o->getComponent<T>();
    if (!c) throw LoadError("object \"" + o->path() + "\" has no component of the referenced type");
    out = c;
  }
  static Value toValue(const Handle<T>& h) {
    T* c = h.get();
    return c ? Value::ofString(c->gameObject().name()) : Value::null();
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr FieldKind kind = FieldKind::Array;
  static void fromJson(std::vector<T>& out, const FieldValue& j, RefResolver& r) {
    if (!j.is_array()) throw LoadError("expected an array, got " + jsonTypeName(j));
    // Decoded aside and swapped in whole: a bad entry leaves the field as it was. Each entry goes
    // through a plain T so std::vector<bool> works too.
    std::vector<T> tmp;
    tmp.reserve(j.size());
    for (std::size_t k = 0; k < j.size(); ++k) {
      T item{};
      try {
        FieldCodec<T>::fromJson(item, j[k], r);
      } catch (const LoadError& e) {
        throw LoadError("[" + std::to_string(k) + "]: " + e.what());
      }
      tmp.push_back(std::move(item));
    }
    out = std::move(tmp);
  }
  static Value toValue(const std::vector<T>& v) {
    std::vector<Value> items;
    items.reserve(v.size());
    for (const auto& x : v) items.push_back(FieldCodec<T>::toValue(x));
    return Value::ofList(std::move(items));
  }
};

// ---- registration -------------------------------------------------------------------------

// A new field at the end of `info`'s list: the one place a registration grows it, so the list's
// growth and a field's teardown are compiled once, not at every field of every component.
FieldInfo& appendField(TypeInfo& info, std::string name, FieldKind kind);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // C is T or a base of T, so fields a type inherits (Collider::isTrigger on BoxCollider) register
  // on the derived type too.
  template <class F, class C>
  requires std::is_base_of_v<C, T> TypeBuilder& field(std::string name, F C::*member) {
    FieldInfo& f = appendField(info_, std::move(name), FieldCodec<F>::kind);
    f.setJson = [member](Component* c, const FieldValue& j, RefResolver& r) {
      FieldCodec<F>::fromJson(static_cast<T*>(c)->*member, j, r);
      c->onValidate();
    };
    f.get = [member](Component* c) { return FieldCodec<F>::toValue(static_cast<T*>(c)->*member); };
    f.copy = [member](Component* dst, const Component* src, const ObjectRemap& m) {
      RefRemap<F>::copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, m);
    };
    if constexpr (RefAccess<F>::isRef) {
      f.object = [member](Component* c, int i) { return RefAccess<F>::object(static_cast<T*>(c)->*member, i); };
      f.component = [member](Component* c, int i) { return RefAccess<F>::component(static_cast<T*>(c)->*member, i); };
    }
    return *this;
  }

  // A class-wide field; reads and writes ignore the component they go through. Every new run
  // (TypeRegistry::resetClassWide) starts it again at the value it holds now.
  template <class F>
  TypeBuilder& staticField(std::string name, F* variable) {
    FieldInfo& f = appendField(info_, std::move(name), FieldCodec<F>::kind);
    f.isStatic = true;
    f.restart = restartsAt(variable);
    f.setJson = [variable](Component*, const FieldValue& j, RefResolver& r) {
      FieldCodec<F>::fromJson(*variable, j, r);
    };
    f.get = [variable](Component*) { return FieldCodec<F>::toValue(*variable); };
    if constexpr (RefAccess<F>::isRef) {
      f.object = [variable](Component*, int i) { return RefAccess<F>::object(*variable, i); };
      f.component = [variable](Component*, int i) { return RefAccess<F>::component(*variable, i); };
    }
    return *this;
  }

  // An enum stored by name in scene files and read as its name by scripts.
  template <class E, class C>
  requires std::is_base_of_v<C, T> TypeBuilder& enumField(std::string name, E C::*member,
                                                          std::vector<std::string> names) {
    FieldInfo& f = appendField(info_, std::move(name), FieldKind::Enum);
    f.setJson = [member, names](Component* c, const FieldValue& j, RefResolver&) {
      static_cast<T*>(c)->*member = static_cast<E>(enumIndex(j, names));
      c->onValidate();
    };
    f.get = [member, names](Component* c) {
      const auto k = static_cast<std::size_t>(static_cast<T*>(c)->*member);
      return k < names.size() ? Value::ofString(names[k]) : Value::ofInt(static_cast<long long>(k));
    };
    f.copy = [member](Component* dst, const Component* src, const ObjectRemap&) {
      static_cast<T*>(dst)->*member = static_cast<const T*>(src)->*member;
    };
    return *this;
  }

  // An enum whose stored number may lie outside its names (a designer's value the component
  // answers with doing nothing): a whole number of the 32-bit range, or its decimal text, is taken
  // as it is; a name as for enumField. It reads as its name, or as its number.
  template <class E, class C>
  requires std::is_base_of_v<C, T> TypeBuilder& openEnumField(std::string name, E C::*member,
                                                              std::vector<std::string> names) {
    enumField(std::move(name), member, names);
    info_.fields.back().setJson = [member, names](Component* c, const FieldValue& j, RefResolver& r) {
      int number = 0;
      if (j.is_number_integer()) {
        FieldCodec<int>::fromJson(number, j, r);
      } else if (j.is_string() && isNumberName(j.get<std::string>(), names)) {
        number = parseIntText(j.get<std::string>());
      } else {
        number = enumIndex(j, names);
      }
      static_cast<T*>(c)->*member = static_cast<E>(number);
      c->onValidate();
    };
    return *this;
  }

  // A class-wide enum, stored and read by name like enumField. An empty entry of `names` marks a
  // value the enum does not define (a gap in its numbering).
  template <class E>
  TypeBuilder& staticEnumField(std::string name, E* variable, std::vector<std::string> names) {
    FieldInfo& f = appendField(info_, std::move(name), FieldKind::Enum);
    f.isStatic = true;
    f.restart = restartsAt(variable);
    f.setJson = [variable, names](Component*, const FieldValue& j, RefResolver&) {
      *variable = static_cast<E>(enumIndex(j, names));
    };
    f.get = [variable, names](Component*) {
      const auto k = static_cast<long long>(*variable);
      return k >= 0 && k < static_cast<long long>(names.size()) && !names[k].empty() ? Value::ofString(names[k])
                                                                                     : Value::ofInt(k);
    };
    return *this;
  }

  // Working state that scripts read but no scene sets: values kept in a form of their own (a
  // notification read as its listener count, a ray-cast record, an ad object). A scene or a
  // script that sets it is told it cannot.
  TypeBuilder& readOnly(std::string name, FieldKind kind, std::function<Value(const T&)> get) {
    FieldInfo& f = appendField(info_, name, kind);
    f.setJson = [name](Component*, const FieldValue&, RefResolver&) {
      throw LoadError("\"" + name + "\" is working state of the component and cannot be set");
    };
    f.get = [get = std::move(get)](Component* c) { return get(*static_cast<const T*>(c)); };
    return *this;
  }

  // Working state that refers to an object (the collider a ray cast hit): reads as the object's
  // name, and terms that follow references (active:TYPE.FIELD) reach the object.
  TypeBuilder& readOnlyRef(std::string name, std::function<GameObject*(const T&)> object) {
    readOnly(std::move(name), FieldKind::ObjectRef, [object](const T& c) {
      const GameObject* o = object(c);
      return o ? Value::ofString(o->name()) : Value::null();
    });
    info_.fields.back().object = [object = std::move(object)](Component* c, int) {
      return object(*static_cast<const T*>(c));
    };
    return *this;
  }

  // A class-wide value read the same way.
  TypeBuilder& staticReadOnly(std::string name, FieldKind kind, std::function<Value()> get) {
    readOnly(std::move(name), kind, [get = std::move(get)](const T&) { return get(); });
    info_.fields.back().isStatic = true;
    return *this;
  }

  // Class-wide state of the type that scenes and scripts do not set (a read-only field may show
  // it to scripts); restarted like a class-wide field. Any copyable value: a notification's
  // listener list, a weak reference to the program.
  template <class F>
  TypeBuilder& classWide(F* variable) {
    info_.classWideRestarts.push_back(restartsAt(variable));
    return *this;
  }

  TypeBuilder& method(std::string name, void (T::*fn)()) {
    return add(std::move(name), MethodArg::Kind::None,
               [fn](Component* c, const MethodArg&) { (static_cast<T*>(c)->*fn)(); });
  }
  TypeBuilder& method(std::string name, void (T::*fn)(std::string)) {
    return add(std::move(name), MethodArg::Kind::String,
               [fn](Component* c, const MethodArg& a) { (static_cast<T*>(c)->*fn)(a.text); });
  }
  TypeBuilder& method(std::string name, void (T::*fn)(const std::string&)) {
    return add(std::move(name), MethodArg::Kind::String,
               [fn](Component* c, const MethodArg& a) { (static_cast<T*>(c)->*fn)(a.text); });
  }
  TypeBuilder& method(std::string name, void (T::*fn)(int)) {
    return add(std::move(name), MethodArg::Kind::Int,
               [fn](Component* c, const MethodArg& a) { (static_cast<T*>(c)->*fn)(parseIntText(a.text)); });
  }
  // A method written in place: class-wide operations bound through the component, for instance.
  TypeBuilder& method(std::string name, std::function<void(T&)> fn) {
    return add(std::move(name), MethodArg::Kind::None,
               [fn = std::move(fn)](Component* c, const MethodArg&) { fn(*static_cast<T*>(c)); });
  }
  TypeBuilder& method(std::string name, void (T::*fn)(float)) {
    return add(std::move(name), MethodArg::Kind::Float,
               [fn](Component* c, const MethodArg& a) { (static_cast<T*>(c)->*fn)(parseFloatText(a.text)); });
  }

 private:
  static int enumIndex(const FieldValue& j, const std::vector<std::string>& names);
  // Decimal text that names no value of the enum: a number of an open enum.
  static bool isNumberName(const std::string& text, const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), text) != names.end()) return false;
    try {
      parseIntText(text);
      return true;
    } catch (const LoadError&) {
      return false;
    }
  }
  TypeBuilder& add(std::string name, MethodArg::Kind takes, std::function<void(Component*, const MethodArg&)> fn) {
    info_.methods.push_back(MethodInfo{std::move(name), takes, std::move(fn)});
    return *this;
  }
  TypeInfo& info_;
};

template <class T>
int TypeBuilder<T>::enumIndex(const FieldValue& j, const std::vector<std::string>& names) {
  if (j.is_number_integer()) {
    const auto k = j.get<long long>();
    if (k < 0 || k >= static_cast<long long>(names.size()) || names[k].empty())
      throw LoadError("enum value out of range");
    return static_cast<int>(k);
  }
  if (j.is_string()) {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (!names[k].empty() && names[k] == j.get<std::string>()) return static_cast<int>(k);
    throw LoadError("unknown enum value \"" + j.get<std::string>() + "\"");
  }
  throw LoadError("expected an enum name, got " + jsonTypeName(j));
}

class TypeRegistry {
 public:
  // What a registry says about its registrations (a name taken twice).
  using Warn = std::function<void(const std::string&)>;

  // The program's registry, where SG_COMPONENT registers; it warns on standard error.
  static TypeRegistry& instance();
  explicit TypeRegistry(Warn warn) : warn_(std::move(warn)) {}

  template <class T>
  const TypeInfo& add(std::string name, void (*describe)(TypeBuilder<T>&)) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->hooks = hookMaskOf<T>();
    info->factory = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(*info);
    describe(b);
    return insert(std::move(info));
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  template <class T>
  const TypeInfo* find() const {
    return find(std::type_index(typeid(T)));
  }
  std::vector<std::string> names() const;

  // Calls a method by name on a component; false when its type has no such method.
  static bool call(Component& c, std::string_view method, const MethodArg& arg = {});

  // Every class-wide field and class-wide state of every registered type back to its start value,
  // as a fresh program has it. The runtime does this when it starts.
  void resetClassWide() const;

 private:
  const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
  Warn warn_;
  // Every registration stays alive: components and lookups hold plain pointers to their TypeInfo.
  std::vector<std::unique_ptr<TypeInfo>> owned_;
  std::map<std::string, const TypeInfo*, std::less<>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

// Registers a component type next to its class:
//   SG_COMPONENT(Car) { t.field("maxTorque", &Car::maxTorque).method("ResetCarStateToStart", ...); }
#define SG_COMPONENT(Type)                                                 \
  static void sgDescribe_##Type(::sg::TypeBuilder<Type>& t);               \
  [[maybe_unused]] static const ::sg::TypeInfo& sgTypeInfo_##Type =        \
      ::sg::TypeRegistry::instance().add<Type>(#Type, &sgDescribe_##Type); \
  static void sgDescribe_##Type([[maybe_unused]] ::sg::TypeBuilder<Type>& t)

}  // namespace sg
