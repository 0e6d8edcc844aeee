// The commands of the scenario language, one row each: the table is the grammar.
#include <climits>
#include <cmath>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ghost_files.h"
#include "app/scenario_session.h"
#include "platform/ads_simulated/simulated_ads.h"
#include "platform/assets/assets.h"
#include "platform/assets/json_field.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene3d/components.h"

namespace app {

namespace {

// Resolves object paths and clips across the loaded scenes, for `set`.
class LiveResolver : public sg::RefResolver {
 public:
  // Keeps a reference to the runtime and must not outlive it; setCmd makes one on the stack for a
  // single write.
  explicit LiveResolver(sg::Runtime& rt) : rt_(rt) {}
  sg::GameObject* findObject(std::string_view path) override { return rt_.scenes().findAny(path); }
  sg::Services* services() override { return &rt_; }
  // A runtime without assets has no templates, so the null pointer is tested before it is used.
  bool hasTemplate(std::string_view name) override { return rt_.assets() && rt_.assets()->hasTemplate(name); }

 private:
  sg::Runtime& rt_;
};

sg::Key keyArg(const std::string& name) {
  auto k = sg::keyFromName(name);
  if (!k) throw Broken("unknown key \"" + name + "\"");
  return *k;
}

// Compares as numbers when the value is a number other than a Bool and `want` also reads as a
// number; otherwise the printed texts are compared. An int 5 tested with `== abc` is therefore
// simply unequal, not an error.
bool compare(const sg::Value& v, const std::string& op, const std::string& want, const std::string& term) {
  const std::string got = v.toString();
  double wantNum = 0;
  const bool numeric = v.isNumber() && v.kind != sg::Value::Kind::Bool && isNumberText(want, wantNum);
  // Works on the printed text even for numbers: a value printed as 120 contains 20.
  if (op == "contains") return got.find(want) != std::string::npos;
  if (numeric) {
    const double g = v.number();
    // Floats get a tolerance, other numbers none. For a float wanted as 0.3, 0.30005 counts as
    // equal, and `<` holds only below 0.2999, so the strict comparisons leave out values that `==`
    // accepts.
    const double eps = v.kind == sg::Value::Kind::Float ? 1e-4 : 0.0;
    if (op == "==") return std::fabs(g - wantNum) <= eps;
    if (op == "!=") return std::fabs(g - wantNum) > eps;
    if (op == "<") return g < wantNum - eps;
    if (op == "<=") return g <= wantNum + eps;
    if (op == ">") return g > wantNum + eps;
    if (op == ">=") return g >= wantNum - eps;
    throw Broken("unknown operator \"" + op + "\"");
  }
  if (op == "==") return got == want;
  if (op == "!=") return got != want;
  // Ordering text is an error rather than a false result, so the script ends as broken instead of
  // looking like a failed check.
  if (op == "<" || op == "<=" || op == ">" || op == ">=")
    throw Broken("\"" + term + "\" is " + got + ", not a number to compare with " + op);
  throw Broken("unknown operator \"" + op + "\"");
}

// A mismatch throws Failed and so gives exit status 1, while an unknown operator throws Broken
// from compare and gives 2.
void expectCmd(ScenarioSession& s, const Tokens& a) {
  const sg::Value v = readTerm(s, a[1]);
  if (!compare(v, a[2], a[3], a[1]))
    throw Failed("expected " + a[1] + " " + a[2] + " " + a[3] + ", got " + v.toString());
}

// Builds a JSON value from the script's word according to the field's kind, then lets the field
// read it as JSON. The word 12 stays the text "12" for a String field but becomes the number 12
// for a numeric one.
void setCmd(ScenarioSession& s, const Tokens& a) {
  s.needScene();
  const ScenarioSession::FieldRef f = s.fieldRef(a[1]);
  if (f.index >= 0) throw Broken("set takes a whole field, not one entry");
  nlohmann::json j;
  const sg::FieldKind kind = f.field->kind;
  // Names are given bare; `null` clears a reference or a clip, but is plain text for a string.
  const bool nullable = kind == sg::FieldKind::ObjectRef || kind == sg::FieldKind::ComponentRef ||
                        kind == sg::FieldKind::AudioClip || kind == sg::FieldKind::TemplateRef;
  const bool textual = nullable || kind == sg::FieldKind::String || kind == sg::FieldKind::Enum;
  // A String field never reaches the parser, so `null` and `true` stay words there. For the other
  // textual kinds only `null` is parsed, which yields a JSON null.
  if (kind == sg::FieldKind::String || (textual && a[2] != "null")) {
    j = a[2];
  } else {
    try {
      j = nlohmann::json::parse(a[2]);
    } catch (const nlohmann::json::exception&) {
      throw Broken("malformed value \"" + a[2] + "\" for " + a[1]);
    }
  }
  LiveResolver resolver(s.rt());
  try {
    f.field->setJson(f.component, sg::jsonField(j), resolver);
  } catch (const sg::LoadError& e) {
    // Puts the field's name in front of the loader's message, which would otherwise not show which
    // `set` target was refused.
    throw Broken(a[1] + ": " + e.what());
  }
}

void callCmd(ScenarioSession& s, const Tokens& a) {
  s.needScene();
  const sg::TypeInfo* type = sg::TypeRegistry::instance().find(a[1]);
  if (!type) throw Broken("unknown type \"" + a[1] + "\"");
  const sg::MethodInfo* m = type->method(a[2]);
  if (!m) throw Broken(a[1] + " has no method \"" + a[2] + "\"");
  // Three tokens mean no argument was given, four mean one was. The two tests differ exactly when
  // the method and the script disagree: `call T M` for a method that takes an argument gives false
  // and true, hence "needs an argument".
  if ((m->takes == sg::MethodArg::Kind::None) != (a.size() == 3))
    throw Broken(a[1] + "." + a[2] + (a.size() == 3 ? " needs an argument" : " takes no argument"));
  sg::Component* c = s.rt().scenes().findObjectOfType(*type, true);
  if (!c) throw Broken("no " + a[1] + " in the loaded scenes");
  try {
    // The argument is handed over as a string whatever kind the method takes. A LoadError out of
    // the call is reported as Broken with the type and method named.
    m->call(c, a.size() == 4 ? sg::MethodArg::ofString(a[3]) : sg::MethodArg::none());
  } catch (const sg::LoadError& e) {
    throw Broken(a[1] + "." + a[2] + ": " + e.what());
  }
}

// The table's range of two to four arguments covers three forms at once, so each form checks its
// own token count. Two arguments are guaranteed, which makes a[2] readable here.
void ghostCmd(ScenarioSession& s, const Tokens& a) {
  if (a[1] == "show" && a.size() == 3 && (a[2] == "on" || a[2] == "off")) {
    s.rt().settings().set("ghosts", a[2]);
    return;
  }
  if (a[1] == "export" && (a.size() == 4 || a.size() == 5)) {
    const int vehicle = a.size() == 5 ? parseCountArg(a[4], "vehicle") : 0;
    std::string error;
    if (!exportGhost(s.rt(), a[2], vehicle, a[3], error)) throw Broken("ghost export: " + error);
    return;
  }
  if (a[1] == "import" && a.size() == 3) {
    std::string error;
    ghost::Run run;
    // A refused import does not stop the script. Its outcome is stored as text, so a script can
    // check for a refusal as well as for success.
    s.lastGhostImport = importGhost(s.rt(), a[2], error, &run) ? "imported " + run.level : error;
    return;
  }
  throw Broken("usage: ghost export LEVEL FILE [VEHICLE], ghost import FILE, ghost show on|off");
}

void prefCmd(ScenarioSession& s, const Tokens& a) {
  sg::PrefsStore& prefs = s.rt().prefs();
  // The table guarantees only one argument, so the size is tested before any later token is read.
  if (a.size() == 2 && a[1] == "delete-all") {
    prefs.deleteAll();
    return;
  }
  if (a.size() != 5 || a[1] != "set") throw Broken("usage: pref set int|float|string KEY VALUE, or pref delete-all");
  const std::string& key = a[3];
  if (a[2] == "int") {
    try {
      // Parsed directly rather than with parseCountArg, which would refuse the negative numbers
      // that a stored int may hold.
      prefs.setInt(key, sg::parseIntText(a[4]));
    } catch (const sg::LoadError&) {
      throw Broken("malformed int \"" + a[4] + "\"");
    }
  } else if (a[2] == "float") {
    prefs.setFloat(key, static_cast<float>(parseNumberArg(a[4], "float")));
  } else if (a[2] == "string") {
    prefs.setString(key, a[4]);
  } else {
    throw Broken("unknown pref type \"" + a[2] + "\" (int, float or string)");
  }
}

void deviceCmd(ScenarioSession& s, const Tokens& a) {
  sg::Device& d = s.rt().device();
  // Both the setting and its value must match for a branch to be taken, so a known setting with a
  // wrong value, such as `device network maybe`, ends in the error at the bottom.
  if (a[1] == "network" && (a[2] == "on" || a[2] == "off")) {
    d.setNetworkReachable(a[2] == "on");
  } else if (a[1] == "platform" && (a[2] == "android" || a[2] == "desktop")) {
    d.setPlatform(a[2] == "android" ? sg::DevicePlatform::Android : sg::DevicePlatform::Desktop);
  } else if (a[1] == "developer" && (a[2] == "on" || a[2] == "off")) {
    // The developer setting, as the settings file would give it.
    s.rt().settings().set(sg::kDeveloperModeSetting, a[2]);
  } else if (a[1] == "date") {
    sg::LocalDate date;
    if (!sg::parseLocalDate(a[2], date)) throw Broken("malformed date \"" + a[2] + "\" (YYYY-MM-DD)");
    d.setDate(date);
  } else {
    throw Broken("unknown device setting \"" + a[1] + " " + a[2] + "\"");
  }
}

// Key events are only queued here; the script has to run frames before the game can react to them.
void keyCmd(ScenarioSession& s, const Tokens& a) {
  sg::Input& in = s.rt().input();
  if (a.size() == 3 && a[1] == "down") {
    in.queueKeyDown(keyArg(a[2]));
  } else if (a.size() == 3 && a[1] == "up") {
    in.queueKeyUp(keyArg(a[2]));
  } else if (a.size() == 4 && a[1] == "hold") {
    const sg::Key k = keyArg(a[2]);
    const int n = parseCountArg(a[3], "frame count");
    // A count of 0 would still hold the key for one frame, since runFrames tests the count only
    // after a frame has run.
    if (n < 1) throw Broken("key hold needs at least 1 frame");
    in.queueKeyDown(k);
    // The counterpart of the key-down above: runFrames lowers n after each frame and queues the
    // key-up when it reaches 0.
    s.releases.push_back({k, n});
  } else {
    throw Broken("usage: key down|up K, key hold K N");
  }
}

// The camera a TYPE.FIELD holds: a camera reference, or an object that carries one.
sg::Camera* cameraIn(ScenarioSession& s, const std::string& target) {
  const ScenarioSession::FieldRef f = s.fieldRef(target);
  sg::Camera* camera = nullptr;
  // The field may refer to another kind of component, in which case the cast gives null and the
  // object route below gets its turn.
  if (f.field->component) camera = dynamic_cast<sg::Camera*>(f.field->component(f.component, f.index));
  if (!camera && f.field->object)
    if (sg::GameObject* o = f.field->object(f.component, f.index)) camera = o->getComponent<sg::Camera>();
  // Tells apart two mistakes: a field that can hold neither a component nor an object, and, on the
  // next line, a suitable field that leads to no camera.
  if (!f.field->component && !f.field->object) throw Broken(target + " is not a camera reference");
  if (!camera) throw Broken(target + " holds no camera");
  return camera;
}

// The screen point at which `camera` sees object NAME; a point behind it or off the screen is an
// error, since no touch could land there.
sg::Vector3 screenPointOf(ScenarioSession& s, const std::string& name, const std::string& cameraField) {
  sg::GameObject* o = s.objectOf(name);
  // objectOf throws for an unknown name, but a TYPE.FIELD target that is empty comes back as null.
  if (!o) throw Broken(name + " references nothing");
  const sg::Camera* camera = cameraIn(s, cameraField);
  const sg::Vector3 p = camera->worldToScreenPoint(o->transform().position());
  // Depth is checked before x and y, because a point behind a camera can still project to
  // coordinates inside the screen.
  if (p.z <= 0.0f) throw Broken("@" + name + " is behind the camera " + cameraField);
  // The edges count as on the screen: with a width of 1280, x = 1280 passes and 1280.5 is refused.
  if (p.x < 0.0f || p.y < 0.0f || p.x > camera->pixelWidth() || p.y > camera->pixelHeight())
    throw Broken("@" + name + " is off the screen of " + cameraField + " (at " + std::to_string(p.x) + ", " +
                 std::to_string(p.y) + ")");
  // The depth has served its purpose and is dropped, so both forms of `touch` queue a point with z
  // at 0.
  return {p.x, p.y, 0.0f};
}

void touchCmd(ScenarioSession& s, const Tokens& a) {
  const char* usage = "usage: touch down|up X Y, touch down|up @NAME via TYPE.FIELD";
  if (a[1] != "down" && a[1] != "up") throw Broken(usage);
  sg::Vector3 p;
  // Five tokens make the @NAME form, four the X Y form. The size test on a[2] refuses a lone @,
  // which would leave an empty name.
  if (a.size() == 5 && a[2].size() > 1 && a[2][0] == '@' && a[3] == "via") {
    // Only this form looks up objects and so needs a scene; plain coordinates do not.
    s.needScene();
    p = screenPointOf(s, a[2].substr(1), a[4]);
  } else if (a.size() == 4 && a[2].rfind('@', 0) != 0) {
    // Reached only when the third token does not start with @, so an unfinished `touch down @NAME
    // via` shows the usage instead of a complaint about a malformed x.
    p = {static_cast<float>(parseNumberArg(a[2], "x")), static_cast<float>(parseNumberArg(a[3], "y")), 0};
  } else {
    throw Broken(usage);
  }
  if (a[1] == "down")
    s.rt().input().queuePointerDown(p);
  else
    s.rt().input().queuePointerUp(p);
}

void autopilotCmd(ScenarioSession& s, const Tokens& a) {
  if (a[1] == "off") {
    s.autopilot.reset();
  } else if (a[1] == "on") {
    // Switching on again replaces the running driver with a new one. With no factory installed the
    // pointer becomes null, which the next line reports.
    s.autopilot = Scenario::makeAutopilot(s.rt());
    if (!s.autopilot) throw Broken("autopilot is not available in this build");
  } else {
    throw Broken("usage: autopilot on|off");
  }
}

// Accepts exactly two words; the caller passes its own usage text for the error.
bool readyArg(const std::string& word, const char* usage) {
  if (word == "ready") return true;
  if (word == "unready") return false;
  throw Broken(std::string("usage: ") + usage);
}

// The simulated ad networks: what their loads do, what the player does with a shown video.
void adsCmd(ScenarioSession& s, const Tokens& a) {
  // Each recognised form returns, so whatever falls through every branch ends at the usage error.
  // The simulator's actions answer false when there is nothing to act on, such as closing a video
  // that is not shown, and that becomes Broken so that a script cannot pass over a step that did
  // nothing.
  sg::ads::SimulatedAds& ads = s.rt().simulatedAds();
  constexpr const char* kUsage =
      "ads first interstitial|rewarded ready|unready, ads first banner|interstitial|rewarded fail \"MESSAGE\", "
      "ads first rewarded pay AMOUNT TYPE, ads first rewarded close, ads first banner open|close, "
      "ads first banner|interstitial|rewarded leave, ads second default|rewarded ready|unready, "
      "ads second result Failed|Skipped|Finished";
  // The message must arrive as a single token, which is why exactly five are expected.
  if (a[1] == "first" && a.size() == 5 && a[2] == "banner" && a[3] == "fail") {
    if (!ads.failBannerLoad(a[4])) throw Broken("no first-network banner is loading");
    return;
  }
  if (a[1] == "first" && a.size() == 4 && a[2] == "banner") {
    if (a[3] == "open") {
      if (!ads.openBanner()) throw Broken("no loaded first-network banner is on the screen");
      return;
    }
    if (a[3] == "close") {
      if (!ads.closeBanner()) throw Broken("no first-network banner has opened its advertisement");
      return;
    }
    if (a[3] == "leave") {
      if (!ads.leaveBanner()) throw Broken("no loaded first-network banner is on the screen");
      return;
    }
  }
  if (a[1] == "first" && a.size() == 4 && a[2] == "interstitial" && a[3] == "leave") {
    if (!ads.leaveInterstitial()) throw Broken("no first-network interstitial is being shown");
    return;
  }
  if (a[1] == "first" && a.size() >= 4 && (a[2] == "interstitial" || a[2] == "rewarded")) {
    // Interstitial and rewarded share the `ready` and `fail` forms. The forms guarded by !inter
    // are for rewarded videos; `leave` for an interstitial was handled above.
    const bool inter = a[2] == "interstitial";
    if (a.size() == 4 && (a[3] == "ready" || a[3] == "unready")) {
      if (inter)
        ads.setInterstitialReady(a[3] == "ready");
      else
        ads.setRewardedReady(a[3] == "ready");
      return;
    }
    if (a.size() == 5 && a[3] == "fail") {
      if (!(inter ? ads.failInterstitialLoad(a[4]) : ads.failRewardedLoad(a[4])))
        throw Broken("no first-network " + a[2] + " is loading");
      return;
    }
    // The longest form: `ads first rewarded pay 10 coins` has six tokens, which matches the
    // table's maximum of five arguments.
    if (!inter && a.size() == 6 && a[3] == "pay") {
      if (!ads.payRewarded(parseNumberArg(a[4], "amount"), a[5]))
        throw Broken("no first-network rewarded video is being shown, or it has paid out already");
      return;
    }
    if (!inter && a.size() == 4 && a[3] == "close") {
      if (!ads.closeRewarded()) throw Broken("no first-network rewarded video is being shown");
      return;
    }
    if (!inter && a.size() == 4 && a[3] == "leave") {
      if (!ads.leaveRewarded()) throw Broken("no first-network rewarded video is being shown");
      return;
    }
  }
  if (a[1] == "second" && a.size() == 4) {
    if (a[2] == "default") return ads.setDefaultReady(readyArg(a[3], kUsage));
    if (a[2] == "rewarded") return ads.setRewardedPlacementReady(readyArg(a[3], kUsage));
    if (a[2] == "result") {
      // -1 marks a word that matched none of the three names, so this relies on the enumerators
      // not being negative.
      int result = -1;
      if (a[3] == "Failed") result = static_cast<int>(sg::ads::ShowResult::Failed);
      if (a[3] == "Skipped") result = static_cast<int>(sg::ads::ShowResult::Skipped);
      if (a[3] == "Finished") result = static_cast<int>(sg::ads::ShowResult::Finished);
      if (result < 0) throw Broken("unknown result \"" + a[3] + "\" (Failed, Skipped or Finished)");
      if (!ads.endRewardedPlacement(result)) throw Broken("no \"rewardedVideo\" placement is being shown");
      return;
    }
  }
  throw Broken(std::string("usage: ") + kUsage);
}

// Each row gives the name, the least and greatest number of arguments, the usage, the meaning and
// the function. ScenarioSession::line checks the count before the call, so a function may read
// a[1] up to a[minArgs] freely but must test the size before going further. Names must be unique,
// because the first matching row wins.
const std::vector<ScenarioCommand> kCommands = {
    {"prefs", 1, 1, "prefs fresh", "start from an empty store (allowed before start/load)",
     [](ScenarioSession& s, const Tokens& a) {
       if (a[1] != "fresh") throw Broken("usage: prefs fresh");
       s.rt().prefs().deleteAll();
     }},
    {"start", 0, 0, "start", "boot the scene at list position 0",
     [](ScenarioSession& s, const Tokens&) {
       std::string error;
       if (!s.host->start(&error)) throw Broken(error);
     }},
    {"load", 1, 1, "load NAME", "load scene NAME as the game loads a scene, then run one frame",
     [](ScenarioSession& s, const Tokens& a) {
       std::string error;
       if (!s.rt().scenes().loadNow(a[1], &error)) throw Broken(error);
       // Goes through runFrames, so this frame counts for the autopilot and for held keys: a key
       // with 3 frames left has 2 after a load.
       s.runFrames(1);
     }},
    {"frames", 1, 1, "frames N", "advance N frames",
     [](ScenarioSession& s, const Tokens& a) {
       s.needScene();
       // `frames 0` is accepted and runs nothing.
       s.runFrames(parseCountArg(a[1], "frame count"));
     }},
    {"seconds", 1, 1, "seconds S", "advance frames until S seconds of unscaled frame time passed",
     [](ScenarioSession& s, const Tokens& a) {
       s.needScene();
       const double secs = parseNumberArg(a[1], "seconds");
       if (secs < 0) throw Broken("seconds must not be negative");
       // The script gives seconds as text read into a float: allow for its rounding.
       const double n = std::ceil(secs / s.rt().frameTime() - 1e-6);
       // Tested while still a double, because converting a value beyond the range of int is
       // undefined behaviour.
       if (n > INT_MAX) throw Broken("seconds " + a[1] + " is too long a wait at this frame rate");
       s.runFrames(static_cast<int>(n));
     }},
    {"fps", 1, 1, "fps N", "frame rate from now on, 1 to 1000 frames a second",
     [](ScenarioSession& s, const Tokens& a) {
       double f = 0.0;
       std::string error;
       if (!parseFrameRate(a[1], f, error)) throw Broken(error);
       // Stored as the length of a frame: `fps 50` gives 0.02 seconds, the figure that `seconds`
       // later divides by.
       s.rt().setFrameTime(1.0 / f);
     }},
    {"click", 1, 1, "click NAME", "press the first active, interactable button whose object is named NAME",
     [](ScenarioSession& s, const Tokens& a) {
       s.needScene();
       // The click itself is only queued, so checking the name first makes a misspelling an error
       // on this script line.
       s.requireObject(a[1]);
       s.rt().queueClick(a[1]);
     }},
    {"pointer", 2, 2, "pointer down|up NAME", "pointer down / up on the widget named NAME",
     [](ScenarioSession& s, const Tokens& a) {
       s.needScene();
       if (a[1] != "down" && a[1] != "up") throw Broken("usage: pointer down|up NAME");
       // As with `click`, a wrong name is reported here rather than after the event has been
       // queued.
       s.requireObject(a[2]);
       if (a[1] == "down")
         s.rt().queuePointerDown(a[2]);
       else
         s.rt().queuePointerUp(a[2]);
     }},
    {"key", 2, 3, "key down|up K, key hold K N", "K goes down / up in the next frame / is held N frames", keyCmd},
    {"touch", 3, 4, "touch down|up X Y, touch down|up @NAME via TYPE.FIELD",
     "primary pointer at a screen point in the next frame, or where the camera in TYPE.FIELD sees object NAME",
     touchCmd},
    {"axis", 2, 2, "axis NAME V", "the named axis holds V until changed",
     [](ScenarioSession& s, const Tokens& a) {
       s.rt().input().setAxis(a[1], static_cast<float>(parseNumberArg(a[2], "axis value")));
     }},
    {"call", 2, 3, "call TYPE METHOD [ARG]", "call a method of the first component of TYPE in the loaded scenes",
     callCmd},
    {"set", 2, 2, "set TYPE.FIELD VALUE", "write a field of the first component of TYPE", setCmd},
    {"pref", 1, 4, "pref set int|float|string KEY VALUE, pref delete-all", "write the store", prefCmd},
    {"ghost", 2, 4, "ghost export LEVEL FILE [VEHICLE], ghost import FILE, ghost show on|off",
     "write a level's best run to a file; store a file's run as its level's second ghost (term ghost.import says "
     "how it went); show ghosts in the levels or not (the setting \"ghosts\")",
     ghostCmd},
    {"device", 2, 2,
     "device network on|off, device platform android|desktop, device date YYYY-MM-DD, device developer on|off",
     "device state; the developer setting lets the development keys act (P adds coins, Q and D erase the save)",
     deviceCmd},
    {"autopilot", 1, 1, "autopilot on|off",
     "a driver that steers the stunt car, or the race vehicle, through its checkpoints to the finish", autopilotCmd},
    {"ads", 3, 5,
     "ads first interstitial|rewarded ready|unready, ads first banner|interstitial|rewarded fail \"MESSAGE\", "
     "ads first rewarded pay AMOUNT TYPE, ads first rewarded close, ads first banner open|close, "
     "ads first banner|interstitial|rewarded leave, ads second default|rewarded ready|unready, "
     "ads second result Failed|Skipped|Finished",
     "the simulated ad networks: whether loads fill or fail (\"No fill\") on the next frame, a load in flight "
     "failing with MESSAGE, the shown video paying out (once) or closing, the player tapping the banner, closing "
     "what it opened or leaving the game from an advertisement, placement readiness, how the shown "
     "\"rewardedVideo\" ends",
     adsCmd},
    {"expect", 3, 3, "expect TERM OP VALUE", "OP is one of == != < <= > >= contains", expectCmd},
    {"print", 1, 1, "print TERM", "write the term's value to standard output",
     [](ScenarioSession& s, const Tokens& a) { s.out << readTerm(s, a[1]).toString() << "\n"; }},
    {"snapshot", 1, 1, "snapshot FILE.png", "write the current frame as a picture (the renderer's offscreen path)",
     [](ScenarioSession& s, const Tokens& a) {
       s.needScene();
       // The size test comes first so that size minus 4 cannot wrap around. Asking for five
       // characters also refuses a bare ".png", which has no name before the ending.
       if (a[1].size() < 5 || a[1].compare(a[1].size() - 4, 4, ".png") != 0)
         throw Broken("snapshot needs a file name ending in .png");
       std::string error;
       if (!s.host->writePicture(a[1], 1, error)) throw Broken("snapshot " + a[1] + ": " + error);
     }},
};

}  // namespace

// Hands out the one table that both the dispatch in ScenarioSession::line and the printed grammar
// read, so a new row shows up in both.
const std::vector<ScenarioCommand>& scenarioCommands() { return kCommands; }

}  // namespace app
