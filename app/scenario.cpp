#include "app/scenario.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/assets/assets.h"
#include "platform/assets/json_field.h"
#include "platform/audio/audio_source.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"

namespace app {

namespace {

// A script line that cannot run: exit status 2.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An expect that did not hold: exit status 1.
struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Scenario::DriverFactory& autopilotFactory() {
  static Scenario::DriverFactory f;
  return f;
}

double parseNumber(const std::string& s, const char* what) {
  try {
    return sg::parseFloatText(s);
  } catch (const sg::LoadError&) {
    throw Broken("malformed " + std::string(what) + " \"" + s + "\"");
  }
}

int parseCount(const std::string& s, const char* what) {
  int v = 0;
  try {
    v = sg::parseIntText(s);
  } catch (const sg::LoadError&) {
    throw Broken("malformed " + std::string(what) + " \"" + s + "\"");
  }
  if (v < 0) throw Broken(std::string(what) + " must not be negative");
  return v;
}

// The expected side of a comparison, read as a double: a whole number up to 2^53 stays exact, so
// `expect pref.int:TotalCoins == 2147483647` compares the very number and not its float neighbour.
bool isNumberText(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') {
    ++b;
    if (b != e && *b == '-') return false;
  }
  double v = 0.0;
  const auto res = std::from_chars(b, e, v, std::chars_format::general);
  if (s.empty() || res.ec != std::errc() || res.ptr != e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Resolves object paths and clips across the loaded scenes, for `set`.
class LiveResolver : public sg::RefResolver {
 public:
  explicit LiveResolver(sg::Runtime& rt) : rt_(rt) {}
  sg::GameObject* findObject(std::string_view path) override { return rt_.scenes().findAny(path); }
  sg::Services* services() override { return &rt_; }
  bool hasTemplate(std::string_view name) override { return rt_.assets() && rt_.assets()->hasTemplate(name); }

 private:
  sg::Runtime& rt_;
};

}  // namespace

std::vector<std::string> tokenizeScenarioLine(const std::string& line) {
  std::vector<std::string> out;
  std::size_t k = 0;
  while (k < line.size()) {
    const char ch = line[k];
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++k;
      continue;
    }
    if (ch == '#') break;
    std::string tok;
    if (ch == '"') {
      ++k;
      bool closed = false;
      while (k < line.size()) {
        if (line[k] == '\\' && k + 1 < line.size() && (line[k + 1] == '"' || line[k + 1] == '\\')) {
          tok += line[k + 1];
          k += 2;
        } else if (line[k] == '"') {
          ++k;
          closed = true;
          break;
        } else {
          tok += line[k++];
        }
      }
      if (!closed) throw std::runtime_error("unterminated quote");
    } else {
      while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r') tok += line[k++];
    }
    out.push_back(std::move(tok));
  }
  return out;
}

struct Scenario::Impl {
  HostOptions options;
  std::ostream& out;
  std::ostream& err;
  std::unique_ptr<Host> host;
  std::unique_ptr<FrameDriver> autopilot;
  struct Release {
    sg::Key key;
    int framesLeft;
  };
  std::vector<Release> releases;

  Impl(HostOptions o, std::ostream& os, std::ostream& es) : options(std::move(o)), out(os), err(es) {}

  sg::Runtime& rt() { return host->runtime(); }

  void needScene() {
    if (!rt().scenes().activeScene()) throw Broken("no scene is loaded yet (use start or load first)");
  }

  void runFrames(int n) {
    for (int k = 0; k < n; ++k) {
      if (autopilot) autopilot->beforeFrame(rt());
      rt().frame();
      for (auto it = releases.begin(); it != releases.end();) {
        if (--it->framesLeft <= 0) {
          rt().input().queueKeyUp(it->key);
          it = releases.erase(it);
        } else {
          ++it;
        }
      }
    }
  }

  // TYPE.FIELD[i] -> the component, the field and the index.
  struct FieldRef {
    sg::Component* component = nullptr;
    const sg::FieldInfo* field = nullptr;
    const sg::TypeInfo* type = nullptr;
    int index = -1;
  };

  FieldRef fieldRef(const std::string& term) {
    const auto dot = term.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == term.size())
      throw Broken("expected TYPE.FIELD, got \"" + term + "\"");
    const std::string typeName = term.substr(0, dot);
    std::string fieldName = term.substr(dot + 1);
    FieldRef r;
    if (const auto br = fieldName.find('['); br != std::string::npos) {
      if (fieldName.back() != ']') throw Broken("malformed index in \"" + term + "\"");
      r.index = parseCount(fieldName.substr(br + 1, fieldName.size() - br - 2), "index");
      fieldName = fieldName.substr(0, br);
    }
    r.type = sg::TypeRegistry::instance().find(typeName);
    if (!r.type) throw Broken("unknown type \"" + typeName + "\"");
    r.field = r.type->field(fieldName);
    if (!r.field) throw Broken(typeName + " has no field \"" + fieldName + "\"");
    r.component = host ? rt().scenes().findObjectOfType(*r.type, true) : nullptr;
    if (!r.component && !r.field->isStatic) throw Broken("no " + typeName + " in the loaded scenes");
    return r;
  }

  sg::Value fieldValue(const FieldRef& r) {
    sg::Value v = r.field->get(r.component);
    if (r.index < 0) return v;
    if (v.kind != sg::Value::Kind::List) throw Broken(r.type->name + "." + r.field->name + " is not an array");
    if (r.index >= static_cast<int>(v.list.size()))
      throw Broken("index " + std::to_string(r.index) + " is past the end of " + r.type->name + "." + r.field->name +
                   " (" + std::to_string(v.list.size()) + " entries)");
    return v.list[r.index];
  }

  sg::GameObject* objectOf(const std::string& target) {
    if (target.find('.') != std::string::npos && target.find('/') == std::string::npos) {
      const FieldRef r = fieldRef(target);
      if (!r.field->object) throw Broken(target + " is not an object reference");
      return r.field->object(r.component, r.index);
    }
    sg::GameObject* o = rt().scenes().findAny(target);
    if (!o) throw Broken("no object named \"" + target + "\"");
    return o;
  }

  template <class T>
  T* widgetOf(const std::string& target, const char* what) {
    sg::GameObject* o = objectOf(target);
    if (!o) throw Broken(target + " references nothing");
    T* w = o->getComponent<T>();
    if (!w) throw Broken("\"" + o->name() + "\" has no " + what);
    return w;
  }

  sg::Value term(const std::string& t) {
    auto prefixed = [&](const char* p) { return t.rfind(p, 0) == 0; };
    auto rest = [&](const char* p) { return t.substr(std::char_traits<char>::length(p)); };
    sg::Runtime& r = rt();
    if (t == "scene") return sg::Value::ofString(r.scenes().activeSceneName());
    if (t == "timescale") return sg::Value::ofFloat(r.time().timeScale());
    if (t == "quit") return sg::Value::ofBool(r.device().hasQuit());
    if (t == "log") return sg::Value::ofString(r.log().joined());
    if (t == "lastlog") return sg::Value::ofString(r.log().last());
    if (t == "toast") return sg::Value::ofString(r.device().lastToast());
    if (t == "toasts") return sg::Value::ofInt(r.device().toastCount());
    if (t == "browser") return sg::Value::ofString(r.device().lastUrl());
    if (t == "sound") return sg::Value::ofString(r.audio().lastPlayed());
    if (prefixed("pref.int:")) return sg::Value::ofInt(r.prefs().getInt(rest("pref.int:"), 0));
    if (prefixed("pref.float:")) return sg::Value::ofFloat(r.prefs().getFloat(rest("pref.float:"), 0.0f));
    if (prefixed("pref.string:")) return sg::Value::ofString(r.prefs().getString(rest("pref.string:"), ""));
    if (prefixed("haskey:")) return sg::Value::ofBool(r.prefs().hasKey(rest("haskey:")));
    if (prefixed("active:")) {
      sg::GameObject* o = objectOf(rest("active:"));
      return sg::Value::ofBool(o && o->activeInHierarchy());
    }
    if (prefixed("position:")) {
      sg::GameObject* o = objectOf(rest("position:"));
      if (!o) throw Broken(rest("position:") + " references nothing");
      return sg::Value::ofVector(o->transform().position());
    }
    // One world axis of an object's position, to compare with a tolerance: `expect x:Car > 1.5`.
    for (const char* axis : {"x:", "y:", "z:"}) {
      if (!prefixed(axis)) continue;
      sg::GameObject* o = objectOf(rest(axis));
      if (!o) throw Broken(rest(axis) + " references nothing");
      const sg::Vector3 p = o->transform().position();
      return sg::Value::ofFloat(axis[0] == 'x' ? p.x : axis[0] == 'y' ? p.y : p.z);
    }
    if (prefixed("text:")) return sg::Value::ofString(widgetOf<sg::Text>(rest("text:"), "text label")->text);
    if (prefixed("fill:")) return sg::Value::ofFloat(widgetOf<sg::Image>(rest("fill:"), "image")->fillAmount);
    if (prefixed("pitch:")) return sg::Value::ofFloat(widgetOf<sg::AudioSource>(rest("pitch:"), "audio source")->pitch);
    if (prefixed("enabled:")) {
      const FieldRef f = fieldRef(rest("enabled:"));
      if (!f.field->component) throw Broken(rest("enabled:") + " is not a component reference");
      sg::Component* c = f.field->component(f.component, f.index);
      return sg::Value::ofBool(c && c->enabled());
    }
    if (t.find('.') != std::string::npos) {
      needScene();
      return fieldValue(fieldRef(t));
    }
    throw Broken("unknown term \"" + t + "\"");
  }

  void expect(const std::vector<std::string>& a) {
    if (a.size() != 4) throw Broken("expect TERM OP VALUE");
    const sg::Value v = term(a[1]);
    const std::string& op = a[2];
    const std::string& want = a[3];
    const std::string got = v.toString();
    bool ok = false;
    double wantNum = 0;
    const bool numeric = v.isNumber() && v.kind != sg::Value::Kind::Bool && isNumberText(want, wantNum);
    if (op == "contains") {
      ok = got.find(want) != std::string::npos;
    } else if (numeric) {
      const double g = v.number();
      const double eps = v.kind == sg::Value::Kind::Float ? 1e-4 : 0.0;
      if (op == "==")
        ok = std::fabs(g - wantNum) <= eps;
      else if (op == "!=")
        ok = std::fabs(g - wantNum) > eps;
      else if (op == "<")
        ok = g < wantNum - eps;
      else if (op == "<=")
        ok = g <= wantNum + eps;
      else if (op == ">")
        ok = g > wantNum + eps;
      else if (op == ">=")
        ok = g >= wantNum - eps;
      else
        throw Broken("unknown operator \"" + op + "\"");
    } else {
      if (op == "==")
        ok = got == want;
      else if (op == "!=")
        ok = got != want;
      else if (op == "<" || op == "<=" || op == ">" || op == ">=")
        throw Broken("\"" + a[1] + "\" is " + got + ", not a number to compare with " + op);
      else
        throw Broken("unknown operator \"" + op + "\"");
    }
    if (!ok) throw Failed("expected " + a[1] + " " + op + " " + want + ", got " + got);
  }

  void set(const std::vector<std::string>& a) {
    if (a.size() != 3) throw Broken("set TYPE.FIELD VALUE");
    needScene();
    const FieldRef f = fieldRef(a[1]);
    if (f.index >= 0) throw Broken("set takes a whole field, not one entry");
    nlohmann::json j;
    const sg::FieldKind kind = f.field->kind;
    // Names are given bare; `null` clears a reference or a clip, but is plain text for a string.
    const bool nullable = kind == sg::FieldKind::ObjectRef || kind == sg::FieldKind::ComponentRef ||
                          kind == sg::FieldKind::AudioClip || kind == sg::FieldKind::TemplateRef;
    const bool textual = nullable || kind == sg::FieldKind::String || kind == sg::FieldKind::Enum;
    if (kind == sg::FieldKind::String || (textual && a[2] != "null")) {
      j = a[2];
    } else {
      try {
        j = nlohmann::json::parse(a[2]);
      } catch (const nlohmann::json::exception&) {
        throw Broken("malformed value \"" + a[2] + "\" for " + a[1]);
      }
    }
    LiveResolver resolver(rt());
    try {
      f.field->setJson(f.component, sg::jsonField(j), resolver);
    } catch (const sg::LoadError& e) {
      throw Broken(a[1] + ": " + e.what());
    }
  }

  void call(const std::vector<std::string>& a) {
    if (a.size() < 3 || a.size() > 4) throw Broken("call TYPE METHOD [ARG]");
    needScene();
    const sg::TypeInfo* type = sg::TypeRegistry::instance().find(a[1]);
    if (!type) throw Broken("unknown type \"" + a[1] + "\"");
    const sg::MethodInfo* m = type->method(a[2]);
    if (!m) throw Broken(a[1] + " has no method \"" + a[2] + "\"");
    if ((m->takes == sg::MethodArg::Kind::None) != (a.size() == 3))
      throw Broken(a[1] + "." + a[2] + (a.size() == 3 ? " needs an argument" : " takes no argument"));
    sg::Component* c = rt().scenes().findObjectOfType(*type, true);
    if (!c) throw Broken("no " + a[1] + " in the loaded scenes");
    try {
      m->call(c, a.size() == 4 ? sg::MethodArg::ofString(a[3]) : sg::MethodArg::none());
    } catch (const sg::LoadError& e) {
      throw Broken(a[1] + "." + a[2] + ": " + e.what());
    }
  }

  void pref(const std::vector<std::string>& a) {
    if (a.size() == 2 && a[1] == "delete-all") {
      rt().prefs().deleteAll();
      return;
    }
    if (a.size() != 5 || a[1] != "set") throw Broken("pref set int|float|string KEY VALUE, or pref delete-all");
    const std::string& key = a[3];
    if (a[2] == "int") {
      try {
        rt().prefs().setInt(key, sg::parseIntText(a[4]));
      } catch (const sg::LoadError&) {
        throw Broken("malformed int \"" + a[4] + "\"");
      }
    } else if (a[2] == "float") {
      rt().prefs().setFloat(key, static_cast<float>(parseNumber(a[4], "float")));
    } else if (a[2] == "string") {
      rt().prefs().setString(key, a[4]);
    } else {
      throw Broken("unknown pref type \"" + a[2] + "\" (int, float or string)");
    }
  }

  void device(const std::vector<std::string>& a) {
    if (a.size() != 3) throw Broken("device network on|off, device platform android|desktop, device date YYYY-MM-DD");
    sg::Device& d = rt().device();
    if (a[1] == "network" && (a[2] == "on" || a[2] == "off")) {
      d.setNetworkReachable(a[2] == "on");
    } else if (a[1] == "platform" && (a[2] == "android" || a[2] == "desktop")) {
      d.setPlatform(a[2] == "android" ? sg::DevicePlatform::Android : sg::DevicePlatform::Desktop);
    } else if (a[1] == "date") {
      sg::LocalDate date;
      if (!sg::parseLocalDate(a[2], date)) throw Broken("malformed date \"" + a[2] + "\" (YYYY-MM-DD)");
      d.setDate(date);
    } else {
      throw Broken("unknown device setting \"" + a[1] + " " + a[2] + "\"");
    }
  }

  sg::Key key(const std::string& name) {
    auto k = sg::keyFromName(name);
    if (!k) throw Broken("unknown key \"" + name + "\"");
    return *k;
  }

  void line(const std::vector<std::string>& a) {
    const std::string& c = a[0];
    auto arity = [&](std::size_t n, const char* usage) {
      if (a.size() != n) throw Broken(std::string("usage: ") + usage);
    };
    if (c == "prefs") {
      arity(2, "prefs fresh");
      if (a[1] != "fresh") throw Broken("usage: prefs fresh");
      rt().prefs().deleteAll();
    } else if (c == "start") {
      arity(1, "start");
      std::string error;
      if (!host->start(&error)) throw Broken(error);
    } else if (c == "load") {
      arity(2, "load NAME");
      std::string error;
      if (!rt().scenes().loadNow(a[1], &error)) throw Broken(error);
      runFrames(1);
    } else if (c == "frames") {
      arity(2, "frames N");
      needScene();
      runFrames(parseCount(a[1], "frame count"));
    } else if (c == "seconds") {
      arity(2, "seconds S");
      needScene();
      const double s = parseNumber(a[1], "seconds");
      if (s < 0) throw Broken("seconds must not be negative");
      // The script gives seconds as text read into a float: allow for its rounding.
      const double n = std::ceil(s / rt().frameTime() - 1e-6);
      if (n > INT_MAX) throw Broken("seconds " + a[1] + " is too long a wait at this frame rate");
      runFrames(static_cast<int>(n));
    } else if (c == "fps") {
      arity(2, "fps N");
      const double f = parseNumber(a[1], "frame rate");
      if (f <= 0) throw Broken("the frame rate must be above 0");
      rt().setFrameTime(1.0 / f);
    } else if (c == "click") {
      arity(2, "click NAME");
      needScene();
      requireObject(a[1]);
      rt().queueClick(a[1]);
    } else if (c == "pointer") {
      arity(3, "pointer down|up NAME");
      needScene();
      requireObject(a[2]);
      if (a[1] == "down")
        rt().queuePointerDown(a[2]);
      else if (a[1] == "up")
        rt().queuePointerUp(a[2]);
      else
        throw Broken("usage: pointer down|up NAME");
    } else if (c == "key") {
      if (a.size() == 3 && a[1] == "down")
        rt().input().queueKeyDown(key(a[2]));
      else if (a.size() == 3 && a[1] == "up")
        rt().input().queueKeyUp(key(a[2]));
      else if (a.size() == 4 && a[1] == "hold") {
        const sg::Key k = key(a[2]);
        const int n = parseCount(a[3], "frame count");
        if (n < 1) throw Broken("key hold needs at least 1 frame");
        rt().input().queueKeyDown(k);
        releases.push_back({k, n});
      } else {
        throw Broken("usage: key down|up K, key hold K N");
      }
    } else if (c == "touch") {
      if (a.size() == 4 && (a[1] == "down" || a[1] == "up") && a[2].rfind('@', 0) != 0) {
        const sg::Vector3 p{static_cast<float>(parseNumber(a[2], "x")), static_cast<float>(parseNumber(a[3], "y")), 0};
        if (a[1] == "down")
          rt().input().queuePointerDown(p);
        else
          rt().input().queuePointerUp(p);
      } else {
        throw Broken("usage: touch down|up X Y (touches through a camera are not available in this build)");
      }
    } else if (c == "axis") {
      arity(3, "axis NAME V");
      rt().input().setAxis(a[1], static_cast<float>(parseNumber(a[2], "axis value")));
    } else if (c == "call") {
      call(a);
    } else if (c == "set") {
      set(a);
    } else if (c == "pref") {
      pref(a);
    } else if (c == "device") {
      device(a);
    } else if (c == "autopilot") {
      arity(2, "autopilot on|off");
      if (a[1] == "off") {
        autopilot.reset();
      } else if (a[1] == "on") {
        if (!autopilotFactory()) throw Broken("autopilot is not available in this build");
        autopilot = autopilotFactory()(rt());
      } else {
        throw Broken("usage: autopilot on|off");
      }
    } else if (c == "expect") {
      expect(a);
    } else if (c == "print") {
      arity(2, "print TERM");
      out << term(a[1]).toString() << "\n";
    } else {
      throw Broken("unknown command \"" + c + "\"");
    }
  }

  void requireObject(const std::string& name) {
    if (!rt().scenes().findAny(name)) throw Broken("no object named \"" + name + "\"");
  }

  int run(const std::string& text, const std::string& label) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    try {
      host = std::make_unique<Host>(options);
    } catch (const std::exception& e) {
      err << label << ": " << e.what() << "\n";
      return kScenarioBroken;
    }
    while (std::getline(in, raw)) {
      ++lineNo;
      const std::string where = label + ":" + std::to_string(lineNo) + ": ";
      try {
        std::vector<std::string> tokens;
        try {
          tokens = tokenizeScenarioLine(raw);
        } catch (const std::runtime_error& e) {
          throw Broken(e.what());
        }
        if (tokens.empty()) continue;
        line(tokens);
      } catch (const Failed& e) {
        err << where << e.what() << "\n";
        return kScenarioFailed;
      } catch (const Broken& e) {
        err << where << e.what() << "\n";
        return kScenarioBroken;
      } catch (const std::exception& e) {
        err << where << "the game stopped: " << e.what() << "\n";
        return kScenarioBroken;
      }
    }
    return kScenarioPassed;
  }
};

Scenario::Scenario(HostOptions options, std::ostream& out, std::ostream& err)
    : impl_(std::make_unique<Impl>(std::move(options), out, err)) {}
Scenario::~Scenario() = default;

sg::Runtime& Scenario::runtime() { return impl_->rt(); }

void Scenario::setAutopilotFactory(DriverFactory f) { autopilotFactory() = std::move(f); }

int Scenario::runFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    impl_->err << path << ": cannot read the script\n";
    return kScenarioBroken;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return impl_->run(ss.str(), path);
}

int Scenario::runText(const std::string& text, const std::string& label) { return impl_->run(text, label); }

}  // namespace app
