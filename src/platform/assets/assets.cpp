/*
 * Turns files under an asset root into object trees, settings, clip lengths and texture colours.
 * Text is read under a size limit and parsed; Builder then creates objects and components first
 * and sets fields in a second pass, when TreeResolver can find any object by path. Errors inside a
 * build travel as LoadError, gaining their place on the way up, and the public functions turn them
 * into an error string. Parsed templates and finished prototypes stay in the cache, and recorded
 * class-wide values point into that JSON. loadSceneList must run before scenes whose file name
 * differs from their name can be found.
 */
#include "platform/assets/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/assets/json_field.h"
#include "platform/audio/audio.h"
#include "platform/core/file_kind.h"
#include "platform/core/log.h"
#include "platform/core/prototype.h"
#include "platform/core/scene.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"

namespace sg {

using nlohmann::json;

// `out` is written only on success, and the descriptor stays open for the caller to close. The
// limit is tested after each append, so the text held here can pass it by at most one buffer
// before the read is refused. Shifting by 20 turns bytes into MiB: 67108864 is reported as 64.
bool readToEnd(int fd, std::size_t limit, std::string& out, std::string& problem) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal arriving during the read is not a failure, so the same read is tried again.
      if (errno == EINTR) continue;
      problem = std::strerror(errno);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > limit) {
      problem = "it is larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
  }
  out = std::move(text);
  return true;
}

bool readTextFile(const std::string& path, std::string& out, std::string& problem) {
  // Not blocking: a FIFO must be refused, not waited on for a writer that never comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    problem = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = false;
  // The open descriptor is examined, not the path, so the file that is checked is the one that is
  // read even if the path is replaced in between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = std::string("it is ") + kindOfFile(st.st_mode) + ", not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > kMaxAssetFileBytes) {
    problem = "it is larger than " + std::to_string(kMaxAssetFileBytes >> 20) + " MiB";
  } else {
    // A file that grows while it is read is held to the same limit.
    ok = readToEnd(fd, kMaxAssetFileBytes, out, problem);
  }
  ::close(fd);
  return ok;
}

namespace {

// Links are followed, so a link to a regular file counts. Any failure of stat, not just a missing
// file, gives false.
bool fileExists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "FILE:LINE:COL" of a byte offset into `text`.
std::string placeOf(const std::string& text, std::size_t byte, const std::string& label) {
  // `byte` counts from 1, and the loop steps over the characters before it. For the text "{",
  // newline, space, "x" and byte 4 it passes three characters and gives 2:2, the "x". Byte 0 and
  // byte 1 both give 1:1; writing the test as k + 1 < byte avoids an unsigned wrap at 0. Columns
  // count bytes, so a character of several bytes moves the column by more than one.
  std::size_t line = 1, col = 1;
  for (std::size_t k = 0; k + 1 < byte && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return label + ":" + std::to_string(line) + ":" + std::to_string(col);
}

// Reads JSON for the one purpose of finding where it stops being readable: the parser reports a
// number too large for a double (1e999) without a position of its own.
class ErrorLocator final : public json::json_sax_t {
 public:
  // Stays 0 when no error is reported, which placeOf spells as 1:1.
  std::size_t byte = 0;
  // Returning true tells the parser to go on; parse_error returns false to stop it.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // `position` is just past the offending token: the place named is where it starts.
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception&) override {
    // With position 10 and the five characters 1e999 this gives 10 - 5 + 1 = 6. When the token is
    // longer than the position, the subtraction would wrap, so the position is used as it is.
    byte = position >= token.size() ? position - token.size() + 1 : position;
    return false;
  }
};

// Parse with the line and column of a syntax error.
bool parseJson(const std::string& text, const std::string& label, json& out, std::string& error) {
  try {
    out = json::parse(text);
    return true;
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // The library puts a bracketed tag before its message. The tag spells parse_error with an
    // underscore, so this search passes it and finds the readable words after it.
    if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
    error = placeOf(text, e.byte, label) + ": malformed JSON: " + what;
    return false;
  } catch (const json::out_of_range& e) {
    // The text is parsed a second time here, but only after a failure, so a good file does not pay
    // for it.
    ErrorLocator locator;
    json::sax_parse(text, &locator);
    std::string what = e.what();
    // Cuts the same bracketed tag by its end: two characters past the start of "] ", the message
    // itself begins.
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    error = placeOf(text, locator.byte, label) + ": " + what;
    return false;
  }
}

// Where an entry sits in its file: a step below another place ("children" 3, "overrides" "Car").
// The builder keeps these while it builds and spells a JSON path ("/children/3/components/1")
// only when a message needs one, so a file that loads cleanly never pays for its paths.
struct Place {
  int parent;            // -1 for the top of the file
  std::string_view key;  // empty for the top
  std::size_t index;     // kNoIndex for a step by key alone
};
constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// Field values wait here until the whole tree exists, because a reference may name an object that
// comes later in the file. Both pointers are borrowed: the component belongs to the tree and the
// JSON to the caller or the template cache, and both must live until applyFields has run.
struct PendingFields {
  Component* component;
  const json* fields;
  int place;           // the component entry, or the override's type under "overrides"
  const char* suffix;  // "/fields" for a component entry, "" for an override
};

class TreeResolver : public RefResolver {
 public:
  TreeResolver(const Assets& assets, Services& rt, std::vector<GameObject*> roots)
      : assets_(assets), rt_(rt), roots_(std::move(roots)) {}
  // "Car/Wheel" looks for a root named "Car" and then for "Wheel" below it. Where several roots
  // share a name, a bare name gives the first of them, while a longer path goes on to the next
  // root if the child is not found. Null means that nothing matched.
  GameObject* findObject(std::string_view path) override {
    const auto slash = path.find('/');
    // Without a slash, npos as the length takes the whole path as the head.
    const std::string_view head = path.substr(0, slash);
    for (GameObject* r : roots_)
      if (r->name() == head) {
        if (slash == std::string_view::npos) return r;
        if (GameObject* o = r->findChild(path.substr(slash + 1))) return o;
      }
    return nullptr;
  }
  bool hasTemplate(std::string_view name) override { return assets_.hasTemplate(name); }
  Services* services() override { return &rt_; }

 private:
  const Assets& assets_;
  Services& rt_;
  std::vector<GameObject*> roots_;
};

// The vector held under `key`; the message names the key so the caller can prefix the object's path.
Vector3 vectorAt(const json& value, const char* key) {
  // Adds the key in front, so a bad vector reads "position: ..." and the caller only has to put
  // the object's path and a slash before it.
  try {
    return parseVectorJson(jsonField(value));
  } catch (const LoadError& e) {
    throw LoadError(std::string(key) + ": " + e.what());
  }
}

// The values of an entry under the keys it may have, found in one pass over the entry; the first
// other key (in the file's sorted order) is kept in `unknown`.
template <std::size_t N>
struct Keys {
  // Values and `unknown` point into the entry, and `names` refers to the caller's array, so both
  // must outlive this object. A key that is absent leaves a null value. The entry must be a JSON
  // object, since the iterator's key() throws for anything else; callers test that first.
  const std::array<const char*, N>& names;
  std::array<const json*, N> values{};
  const std::string* unknown = nullptr;
  Keys(const json& j, const std::array<const char*, N>& n) : names(n) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      std::size_t i = 0;
      while (i < N && k != names[i]) ++i;
      if (i < N)
        values[i] = &*it;
      else if (unknown == nullptr)
        unknown = &k;
    }
  }
  const json* operator[](std::size_t i) const { return values[i]; }
};

// How deep objects may nest in a scene, counting the objects inside template instances. Deeper
// nesting is no level anyone builds, and would run the loader out of stack.
constexpr int kMaxNesting = 64;

// Each enumerator is an index into the array of names below: kPosition is 3 and "position" stands
// at index 3. A new key has to go into both at the same place, and the array size has to grow with
// it.
enum ObjectKey : std::size_t { kName, kTag, kActive, kPosition, kRotation, kScale, kComponents, kChildren, kTemplate };
constexpr std::array<const char*, 9> kObjectKeys = {"name",  "tag",        "active",   "position", "rotation",
                                                    "scale", "components", "children", "template"};
// Paired by index with kInstanceKeys in the same way. Scale, components and children are not among
// these keys, so an instance that gives one of them is refused as having an unknown key.
enum InstanceKey : std::size_t {
  kInstTemplate,
  kInstName,
  kInstTag,
  kInstActive,
  kInstPosition,
  kInstRotation,
  kInstOverrides
};
constexpr std::array<const char*, 7> kInstanceKeys = {"template", "name",     "tag",      "active",
                                                      "position", "rotation", "overrides"};
enum ComponentKey : std::size_t { kCompType, kCompEnabled, kCompFields };
constexpr std::array<const char*, 3> kComponentKeys = {"type", "enabled", "fields"};

// Used in two steps: object() for each root, which creates the tree and fills `pending`, then
// applyFields() once all roots exist. The trees and the parsed JSON must stay alive between the
// two. Each template instance gets a Builder of its own, so its places and pending fields are kept
// apart from those of the file around it.
class Builder {
 public:
  // `templates`: the templates being built around this one, outermost first (a template may not
  // include itself, however indirectly); `depth`: how deep its root object sits.
  Builder(const Assets& assets, Services& rt, std::vector<std::string> templates = {}, int depth = 0)
      : assets_(assets), rt_(rt), templates_(std::move(templates)), baseDepth_(depth) {
    places_.reserve(64);
  }
  std::vector<PendingFields> pending;
  // Class-wide fields this build set, with their values (also those of templates inside it).
  std::vector<std::pair<const FieldInfo*, const json*>> staticFields;

  // The top of the file ("" for a template's root object).
  static constexpr int kTop = -1;
  // A place below `parent`; `key` must outlive the build (a literal or a key of the parsed file).
  int place(int parent, std::string_view key, std::size_t index = kNoIndex) {
    // Hands out an index and not a pointer, because growing the vector may move its elements.
    places_.push_back({parent, key, index});
    return static_cast<int>(places_.size() - 1);
  }
  // The JSON path of a place, for messages.
  std::string where(int at) const {
    // The parent links lead from the entry up to the top, so the steps are gathered first and
    // written in reverse. A place "children" 0 below "objects" 2 becomes "/objects/2/children/0";
    // kTop gives an empty string.
    std::vector<int> steps;
    for (int p = at; p != kTop; p = places_[static_cast<std::size_t>(p)].parent) steps.push_back(p);
    std::string out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      const Place& p = places_[static_cast<std::size_t>(*it)];
      out += '/';
      out += p.key;
      if (p.index != kNoIndex) out += "/" + std::to_string(p.index);
    }
    return out;
  }

  // {"template": "StuntCar", "name": ..., "position": ...}: a template instance; its own
  // references are resolved inside the template, then name, tag, active and pose apply.
  std::unique_ptr<GameObject> instance(const json& j, int at, int depth) {
    const Keys keys(j, kInstanceKeys);
    if (keys.unknown) throw LoadError(where(at) + ": unknown key \"" + *keys.unknown + "\" on a template instance");
    // There is no null test because object() comes here only after it has found a "template" key.
    if (!keys[kInstTemplate]->is_string()) throw LoadError(where(at) + "/template: expected a template name");
    const std::string& name = keys[kInstTemplate]->get_ref<const std::string&>();
    // This comes before templateJson because it refuses names with a slash or "..", which would
    // otherwise become part of a file path.
    if (!assets_.hasTemplate(name)) throw LoadError(where(at) + "/template: no object template named \"" + name + "\"");
    // If A includes B and B includes A, the builder for B holds {A, B}, finds A again and reports
    // "A -> B -> A". The nesting limit cannot replace this test: a template whose root is itself
    // an instance adds no depth, so such a loop would not reach the limit.
    if (std::find(templates_.begin(), templates_.end(), name) != templates_.end()) {
      std::string chain;
      for (const std::string& t : templates_) chain += t + " -> ";
      throw LoadError(where(at) + "/template: template \"" + name + "\" includes itself (" + chain + name + ")");
    }
    std::string error;
    // The JSON belongs to the cache, so pointers into it remain good after the inner builder is
    // gone.
    const json* parsed = assets_.templateJson(name, error);
    if (parsed == nullptr) throw LoadError(where(at) + "/template: " + error);
    std::vector<std::string> chain = templates_;
    chain.push_back(name);
    // The inner builder starts at this object's depth, so nesting is counted on through the
    // template. Its places start from the template file's own top, which is why the handler below
    // adds this entry's place and the template's path to the message.
    Builder inner(assets_, rt_, std::move(chain), depth);
    std::unique_ptr<GameObject> root;
    try {
      root = inner.object(*parsed, kTop);
      TreeResolver resolver(assets_, rt_, {root.get()});
      inner.applyFields(resolver);
    } catch (const LoadError& e) {
      throw LoadError(where(at) + "/template: " + assets_.templatePath(name) + ": " + e.what());
    }
    // Values from inner templates go in before this builder's own, which applyFields appends
    // later. When loadTemplate sets them again in order, the outer file's value for the same field
    // therefore wins.
    staticFields.insert(staticFields.end(), inner.staticFields.begin(), inner.staticFields.end());
    try {
      // The new name is set after the inner fields were resolved: references inside the template
      // use the name in its own file, and those of the surrounding file use the new one.
      if (const json* v = keys[kInstName]) {
        if (!v->is_string()) throw LoadError("name: expected a string");
        root->setName(v->get<std::string>());
      }
      if (const json* v = keys[kInstTag]) {
        if (!v->is_string()) throw LoadError("tag: expected a string");
        root->setTag(v->get<std::string>());
      }
      if (const json* v = keys[kInstActive]) {
        if (!v->is_boolean()) throw LoadError("active: expected true or false");
        root->setActive(v->get<bool>());
      }
      if (const json* v = keys[kInstPosition]) root->transform().setLocalPosition(vectorAt(*v, "position"));
      if (const json* v = keys[kInstRotation])
        root->transform().setLocalRotation(Quaternion::fromEuler(vectorAt(*v, "rotation")));
      // "overrides": {"Car": {"speedLimit": 24}} sets fields of the root's component of that type,
      // resolved in the scene like the scene's own fields.
      if (const json* ov = keys[kInstOverrides]) {
        if (!ov->is_object()) throw LoadError("overrides: expected {\"Type\": {\"field\": value}}");
        const int overrides = place(at, "overrides");
        for (auto it = ov->begin(); it != ov->end(); ++it) {
          const std::string& type = it.key();
          const TypeInfo* info = TypeRegistry::instance().find(type);
          // An unregistered type and a type the root does not carry both end as null and share one
          // message. Components on the root's children are not considered.
          Component* c = info ? root->getComponent(*info) : nullptr;
          if (!c) throw LoadError("overrides/" + type + ": the template's root has no " + type);
          if (!it->is_object()) throw LoadError("overrides/" + type + ": expected an object of fields");
          // This goes into the outer builder's list, so overrides are applied after the template's
          // own fields and replace their values. The empty suffix gives paths such as
          // "/objects/0/overrides/Car/speedLimit".
          pending.push_back({c, &*it, place(overrides, type), ""});
        }
      }
    } catch (const LoadError& e) {
      throw LoadError(where(at) + "/" + e.what());  // each message starts with its key
    }
    return root;
  }

  // `level`: 0 for a root object of this file, one more for each parent above it.
  std::unique_ptr<GameObject> object(const json& j, int at, int level = 0) {
    // Inside a template placed at depth 3 the root counts as 3 and its children as 4.
    const int depth = baseDepth_ + level;
    // Depths 0 to 63 pass, which makes 64 levels. The test stands before any recursion, so the
    // stack is bounded by it.
    if (depth >= kMaxNesting) {
      // A template's root object has an empty path, so "/" is put in to give the message a place.
      const std::string w = where(at);
      throw LoadError((w.empty() ? "/" : w) + ": objects nest more than " + std::to_string(kMaxNesting) + " deep");
    }
    if (!j.is_object()) throw LoadError(where(at) + ": an object entry must be a JSON object");
    const Keys keys(j, kObjectKeys);
    // This must come before the unknown-key test, because "overrides" is unknown to a plain object
    // but allowed on an instance.
    if (keys[kTemplate]) return instance(j, at, depth);
    if (keys.unknown) throw LoadError(where(at) + ": unknown key \"" + *keys.unknown + "\"");
    if (!keys[kName] || !keys[kName]->is_string())
      throw LoadError(where(at) + "/name: every object needs a name string");
    auto o = std::make_unique<GameObject>(keys[kName]->get<std::string>());
    try {
      if (const json* v = keys[kTag]) {
        if (!v->is_string()) throw LoadError("tag: expected a string");
        o->setTag(v->get<std::string>());
      }
      if (const json* v = keys[kActive]) {
        if (!v->is_boolean()) throw LoadError("active: expected true or false");
        o->setActive(v->get<bool>());
      }
      if (const json* v = keys[kPosition]) o->transform().setLocalPosition(vectorAt(*v, "position"));
      if (const json* v = keys[kRotation])
        o->transform().setLocalRotation(Quaternion::fromEuler(vectorAt(*v, "rotation")));
      if (const json* v = keys[kScale]) o->transform().setLocalScale(vectorAt(*v, "scale"));
    } catch (const LoadError& e) {
      throw LoadError(where(at) + "/" + e.what());  // each message starts with its key
    }
    if (const json* cs = keys[kComponents]) {
      if (!cs->is_array()) throw LoadError(where(at) + "/components: expected an array");
      for (std::size_t k = 0; k < cs->size(); ++k) component(*o, (*cs)[k], at, k);
    }
    if (const json* ch = keys[kChildren]) {
      if (!ch->is_array()) throw LoadError(where(at) + "/children: expected an array");
      o->reserveChildren(ch->size());
      // The child's whole subtree is built before it is attached. An object's components are
      // queued before those of its children, and fields are applied in that order.
      for (std::size_t k = 0; k < ch->size(); ++k)
        o->addDetachedChild(object((*ch)[k], place(at, "children", k), level + 1));
    }
    return o;
  }

  void applyFields(RefResolver& resolver) {
    for (const auto& p : pending) {
      const TypeInfo* info = p.component->typeInfo();
      // Keys come in sorted order, not in the order of the file, so a field's setter cannot count
      // on an earlier line of the file having been applied.
      for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
        const std::string& name = it.key();
        const FieldInfo* f = info->field(name);
        if (!f) throw LoadError(fieldsAt(p) + "/" + name + ": " + info->name + " has no field \"" + name + "\"");
        try {
          f->setJson(p.component, jsonField(*it), resolver);
        } catch (const LoadError& e) {
          throw LoadError(fieldsAt(p) + "/" + name + ": " + e.what());
        } catch (const json::exception& e) {
          // A value of the wrong JSON type can surface as the library's own exception; turning it
          // into a LoadError gives it a path and lets the outer handlers catch it.
          throw LoadError(fieldsAt(p) + "/" + name + ": " + e.what());
        }
        // Copying a prototype does not run this function, so class-wide values are noted here for
        // loadTemplate to set again. The pointer refers to the parsed file, which must outlive the
        // use of the list.
        if (f->isStatic) staticFields.emplace_back(f, &*it);
      }
    }
  }

 private:
  const Assets& assets_;
  Services& rt_;
  std::vector<std::string> templates_;
  int baseDepth_ = 0;
  std::vector<Place> places_;

  std::string fieldsAt(const PendingFields& p) const { return where(p.place) + p.suffix; }

  // Entry `index` of the "components" of the object at `owner`.
  void component(GameObject& o, const json& j, int owner, std::size_t index) {
    // Tested before Keys is made, which needs an object. Here and below, place() is called only
    // when a message or a pending entry needs it, so a component without fields records no place.
    if (!j.is_object())
      throw LoadError(where(place(owner, "components", index)) + "/type: every component needs a type name");
    const Keys keys(j, kComponentKeys);
    if (!keys[kCompType] || !keys[kCompType]->is_string())
      throw LoadError(where(place(owner, "components", index)) + "/type: every component needs a type name");
    const std::string& type = keys[kCompType]->get_ref<const std::string&>();
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info)
      throw LoadError(where(place(owner, "components", index)) + "/type: unknown component type \"" + type + "\"");
    if (keys.unknown)
      throw LoadError(where(place(owner, "components", index)) + ": unknown key \"" + *keys.unknown + "\"");
    auto c = info->factory();
    c->setHooks(info->hooks);
    // The raw pointer is taken before ownership moves to the object, and it stays valid for as
    // long as the object keeps the component.
    Component* raw = c.get();
    o.attach(std::move(c));
    if (const json* v = keys[kCompEnabled]) {
      if (!v->is_boolean())
        throw LoadError(where(place(owner, "components", index)) + "/enabled: expected true or false");
      raw->setEnabled(v->get<bool>());
    }
    if (const json* v = keys[kCompFields]) {
      if (!v->is_object()) throw LoadError(where(place(owner, "components", index)) + "/fields: expected an object");
      pending.push_back({raw, v, place(owner, "components", index), "/fields"});
    }
  }
};

}  // namespace

// A template built once: the kept tree its instances are copied from, and the class-wide fields
// its file sets, set again for every instance as a fresh build would.
struct KeptTemplate {
  std::unique_ptr<Prototype> prototype;
  // These pointers lead into the JSON held in Cache::templates, so that entry must not be removed
  // or replaced while this one exists.
  std::vector<std::pair<const FieldInfo*, const json*>> staticFields;
};

struct Assets::Cache {
  // The code here adds entries and removes none, so a template file that changes after its first
  // successful read is not read again.
  std::map<std::string, std::unique_ptr<const json>, std::less<>> templates;
  std::map<std::string, KeptTemplate, std::less<>> kept;
  std::set<std::string, std::less<>> known;  // template names whose file was found
};

Assets::Assets(std::string root) : root_(std::move(root)), cache_(std::make_unique<Cache>()) {}
// Defined here because destroying the unique_ptr needs the complete Cache type, which only this
// file has.
Assets::~Assets() = default;

const json* Assets::templateJson(const std::string& name, std::string& error) const {
  // Only a successful parse is stored; after a failed read or a syntax error the next call tries
  // the file again.
  if (auto it = cache_->templates.find(name); it != cache_->templates.end()) return it->second.get();
  const std::string path = templatePath(name);
  std::string text;
  std::string problem;
  auto j = std::make_unique<json>();
  if (!readTextFile(path, text, problem)) {
    error = path + ": cannot read the template (" + problem + ")";
    return nullptr;
  }
  if (!parseJson(text, path, *j, error)) return nullptr;
  return cache_->templates.emplace(name, std::move(j)).first->second.get();
}

std::string Assets::scenePath(const std::string& name) const {
  // A name without an entry in the scene list is taken as its own file name: "Arena" gives
  // scenes/Arena.json, while an entry with the file "a1" gives scenes/a1.json.
  auto it = sceneFiles_.find(name);
  return root_ + "/scenes/" + (it == sceneFiles_.end() ? name : it->second) + ".json";
}
std::string Assets::templatePath(const std::string& name) const { return root_ + "/templates/" + name + ".json"; }

bool Assets::hasTemplate(std::string_view name) const {
  // Names such as "", "a/b" and "..", which would lead to another place than a file directly
  // inside templates/, are refused before a path is made.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
    return false;
  // Only names that were found are remembered, so a template added later is still noticed, while
  // one that was found once counts as present from then on.
  if (cache_->known.contains(name)) return true;
  if (!fileExists(templatePath(std::string(name)))) return false;
  cache_->known.emplace(name);
  return true;
}

bool Assets::loadSceneList(std::vector<std::string>& out, std::string& error) {
  const std::string path = root_ + "/scenes/scene_list.json";
  std::string text;
  std::string problem;
  if (!readTextFile(path, text, problem)) {
    error = path + ": cannot read the scene list (" + problem + ")";
    return false;
  }
  json j;
  if (!parseJson(text, path, j, error)) return false;
  if (!j.is_array()) {
    error = path + ": expected an array of scene names";
    return false;
  }
  // Both results are gathered in locals and moved out at the end, so a bad entry leaves the
  // caller's list and the earlier file map as they were.
  std::vector<std::string> names;
  std::map<std::string, std::string, std::less<>> files;
  // A plain entry is its own file name: both forms name a file inside scenes/, nowhere else.
  const auto isFileName = [](const std::string& file) {
    return !file.empty() && file.find('/') == std::string::npos && file.find("..") == std::string::npos;
  };
  for (std::size_t k = 0; k < j.size(); ++k) {
    const std::string where = path + ": /" + std::to_string(k) + ": ";
    if (j[k].is_string()) {
      const std::string name = j[k].get<std::string>();
      if (!isFileName(name)) {
        error = where + "\"" + name + "\" is not a scene file name";
        return false;
      }
      names.push_back(name);
      continue;
    }
    // A size of 2 together with both keys rules out any further key. Each contains() stands before
    // its [] because [] on a non-const JSON object would insert a missing key.
    const bool named = j[k].is_object() && j[k].size() == 2 && j[k].contains("name") && j[k]["name"].is_string() &&
                       j[k].contains("file") && j[k]["file"].is_string();
    if (!named) {
      error = where + "expected a scene name or {\"name\": NAME, \"file\": FILE}";
      return false;
    }
    const std::string file = j[k]["file"].get<std::string>();
    if (!isFileName(file)) {
      error = where + "file: \"" + file + "\" is not a scene file name";
      return false;
    }
    names.push_back(j[k]["name"].get<std::string>());
    // When two entries share a name, both stay in the list but the last file given is used for
    // both, even if the other entry was a plain string.
    files[names.back()] = file;
  }
  out = std::move(names);
  sceneFiles_ = std::move(files);
  return true;
}

namespace {
// A JSON file that holds one object of `what` ("setting name -> text"): read and parsed, or false
// with a message naming the file.
bool readObjectFile(const std::string& path, const char* what, json& out, std::string& error) {
  std::string text;
  std::string problem;
  if (!readTextFile(path, text, problem)) {
    error = path + ": cannot read the file (" + problem + ")";
    return false;
  }
  if (!parseJson(text, path, out, error)) return false;
  if (!out.is_object()) {
    error = path + ": expected an object of " + what;
    return false;
  }
  return true;
}
}  // namespace

bool Assets::loadSettings(Settings& out, std::string& error) const {
  const std::string path = root_ + "/settings.json";
  // The settings file is optional: without it the call succeeds and leaves `out` untouched.
  if (!fileExists(path)) return true;
  json j;
  if (!readObjectFile(path, "setting name -> text", j, error)) return false;
  // All entries are checked before the first one is set, so a bad file changes no setting.
  for (const auto& [name, value] : j.items()) {
    if (!value.is_string()) {
      error = path + ": /" + name + ": expected a text value";
      return false;
    }
    if (name == kDeveloperModeSetting && value != "on" && value != "off") {
      error = path + ": /" + name + ": expected \"on\" or \"off\"";
      return false;
    }
  }
  for (const auto& [name, value] : j.items()) out.set(name, value.get<std::string>());
  return true;
}

bool Assets::loadClips(Audio& audio, Log& log, std::string& error) const {
  const std::string path = root_ + "/audio/clips.json";
  json j;
  // Unlike the settings file, this list is required, and a missing one is an error.
  if (!readObjectFile(path, "clip name -> length in seconds", j, error)) return false;
  for (const auto& [name, len] : j.items()) {
    // The type is tested first, since reading a text value as a float would throw. Zero is
    // accepted as a length. The whole list is checked before any clip is added.
    if (!len.is_number() || len.get<float>() < 0) {
      error = path + ": /" + name + ": expected a length in seconds";
      return false;
    }
  }
  for (const auto& [name, len] : j.items()) {
    // The game plays on without the sound; the sound device looks for NAME.wav beside the list.
    if (name.find('/') != std::string::npos || !fileExists(root_ + "/audio/" + name + ".wav"))
      log.line(path + ": the clip \"" + name + "\" has no sound file " + name + ".wav; it stays silent");
    // The clip is added even when its sound file is absent, so the game can still look it up and
    // learn its length from the list.
    audio.addClip(AudioClip{name, len.get<float>()});
  }
  return true;
}

bool Assets::loadTextureColors(std::map<std::string, Vector3, std::less<>>& out, std::string& error) const {
  const std::string path = root_ + "/textures.json";
  if (!fileExists(path)) return true;
  json j;
  if (!readObjectFile(path, "texture name -> [r, g, b]", j, error)) return false;
  // On success this map replaces `out` completely and is not merged into it; on an error `out`
  // keeps its contents.
  std::map<std::string, Vector3, std::less<>> colors;
  for (const auto& [name, rgb] : j.items()) {
    // The tests run from the outside in, so the numbers are read only from an array of three. [1,
    // 0.5, 0] passes, and [255, 0, 0] is refused because 255 is above 1.
    const bool ok = rgb.is_array() && rgb.size() == 3 && std::all_of(rgb.begin(), rgb.end(), [](const json& v) {
                      return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1;
                    });
    if (!ok) {
      error = path + ": /" + name + ": expected [r, g, b], each from 0 to 1";
      return false;
    }
    colors[name] = Vector3{rgb[0].get<float>(), rgb[1].get<float>(), rgb[2].get<float>()};
  }
  out = std::move(colors);
  return true;
}

std::unique_ptr<Scene> Assets::buildScene(Services& rt, const std::string& name, int index, std::string& error) const {
  const std::string path = scenePath(name);
  std::string text;
  std::string problem;
  if (!readTextFile(path, text, problem)) {
    error = path + ": cannot read the scene file (" + problem + ")";
    return nullptr;
  }
  // The path is passed on as the label, so messages about the content name the file they come
  // from.
  return buildSceneFromText(rt, name, index, text, path, error);
}

std::unique_ptr<Scene> Assets::buildSceneFromText(Services& rt, const std::string& name, int index,
                                                  const std::string& text, const std::string& label,
                                                  std::string& error) const {
  json j;
  if (!parseJson(text, label, j, error)) return nullptr;
  auto scene = std::make_unique<Scene>(rt, name, index);
  try {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
      throw LoadError("/objects: a scene file is {\"objects\": [...]}");
    for (const auto& [k, _] : j.items())
      if (k != "objects") throw LoadError("/" + k + ": unknown key \"" + k + "\"");
    Builder b(*this, rt);
    // The roots are owned here until every field is set, so an error destroys them along with the
    // unfinished scene and the caller gets null.
    std::vector<std::unique_ptr<GameObject>> roots;
    const json& objs = j["objects"];
    roots.reserve(objs.size());
    for (std::size_t k = 0; k < objs.size(); ++k)
      roots.push_back(b.object(objs[k], b.place(Builder::kTop, "objects", k)));
    // The resolver works on plain pointers taken before ownership moves to the scene, and it can
    // see all roots at once.
    std::vector<GameObject*> raw;
    for (auto& r : roots) raw.push_back(r.get());
    TreeResolver resolver(*this, rt, raw);
    // Must follow the loop that builds the roots: a field in the first root may refer to the last
    // one.
    b.applyFields(resolver);
    // Adoption comes last, so objects enter the scene with their fields already set.
    for (auto& r : roots) scene->adopt(std::move(r));
  } catch (const LoadError& e) {
    error = label + ": " + e.what();
    return nullptr;
  }
  return scene;
}

std::unique_ptr<GameObject> Assets::loadTemplate(Services& services, const std::string& templateName,
                                                 std::string& error) const {
  if (!hasTemplate(templateName)) {
    error = "No object template named \"" + templateName + "\"";
    return nullptr;
  }
  const std::string path = templatePath(templateName);
  const json* parsed = templateJson(templateName, error);
  if (parsed == nullptr) return nullptr;
  const json& j = *parsed;
  try {
    auto it = cache_->kept.find(templateName);
    // The first request builds the template and keeps it as a prototype; later ones only copy. The
    // caller gets a copy even on the first request, so changes to an instance do not reach the
    // kept tree.
    if (it == cache_->kept.end()) {
      // Starting the chain with this template's own name lets a file that includes itself be
      // caught at its first nested entry.
      Builder b(*this, services, {templateName});
      auto root = b.object(j, Builder::kTop);
      TreeResolver resolver(*this, services, {root.get()});
      b.applyFields(resolver);
      KeptTemplate k;
      k.staticFields = std::move(b.staticFields);
      k.prototype = std::make_unique<Prototype>(std::move(root));
      // Stored only after the build and its fields have succeeded, so a template that failed is
      // built afresh on the next request.
      it = cache_->kept.emplace(templateName, std::move(k)).first;
    }
    std::unique_ptr<GameObject> root = it->second.prototype->instantiate();
    if (!it->second.staticFields.empty()) {
      // The resolver is given the new copy, so a class-wide reference to an object points into
      // this instance and not into the kept prototype.
      TreeResolver resolver(*this, services, {root.get()});
      // Class-wide fields belong to no single component, hence the null target.
      for (const auto& [f, value] : it->second.staticFields) f->setJson(nullptr, jsonField(*value), resolver);
    }
    return root;
  } catch (const LoadError& e) {
    error = path + ": " + e.what();
    return nullptr;
  }
}

GameObject* Assets::instantiate(Scene& scene, const std::string& templateName, const Vector3& position,
                                const Quaternion& rotation, GameObject* parent) const {
  std::string error;
  std::unique_ptr<GameObject> root = loadTemplate(scene.services(), templateName, error);
  // Callers get null and the reason goes to the log, so each of them has to test the result.
  if (!root) {
    scene.services().log().line(error);
    return nullptr;
  }
  // The given pose replaces the one in the template file, and it is local, so with a parent it is
  // relative to that parent. It is set before adoption, so the object joins the scene already in
  // place.
  root->transform().setLocalPosition(position);
  root->transform().setLocalRotation(rotation);
  return scene.adopt(std::move(root), parent);
}

}  // namespace sg
