// The terms that `expect` and `print` read: what the game shows, stores and plays.
#include <string>

#include "app/scenario_session.h"
#include "ghost/ghosts.h"
#include "platform/audio/audio_source.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene3d/components.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace app {

namespace {

// Resolves the target through objectOf, then asks that object for its T component. Both ways of
// finding nothing end in Broken, so the result is never null and the table's readers dereference
// it without a check. The text in what only completes the message, as in "has no renderer".
template <class T>
T* widgetOf(ScenarioSession& s, const std::string& target, const char* what) {
  sg::GameObject* o = s.objectOf(target);
  if (!o) throw Broken(target + " references nothing");
  T* w = o->getComponent<T>();
  if (!w) throw Broken("\"" + o->name() + "\" has no " + what);
  return w;
}

// "LEVEL" or "LEVEL/VEHICLE" -> the stored run (the best one, or the imported one); a run of time
// 0 when there is none.
ghost::Run storedRun(ScenarioSession& s, const std::string& arg, bool imported) {
  // The split is at the last slash, so a level name may itself hold slashes: "A/B/2" reads as
  // level "A/B" and vehicle 2, while "Level1" alone means vehicle 0.
  const auto slash = arg.rfind('/');
  const std::string level = slash == std::string::npos ? arg : arg.substr(0, slash);
  const int vehicle = slash == std::string::npos ? 0 : parseCountArg(arg.substr(slash + 1), "vehicle");
  ghost::Run run;
  const std::string key = imported ? ghost::importedKey(level, vehicle) : ghost::bestKey(level, vehicle);
  // A failed load may not leave anything behind in run, so it is replaced by a default one.
  // ghostPosition then recognises the missing run by its empty samples.
  if (!ghost::load(s.rt().prefs(), key, run)) run = ghost::Run();
  return run;
}

sg::Vector3 ghostPosition(ScenarioSession& s, const std::string& arg) {
  const auto at = arg.rfind('@');
  if (at == std::string::npos) throw Broken("ghost.at: needs LEVEL[/VEHICLE]@SECONDS, not \"" + arg + "\"");
  const float seconds = static_cast<float>(parseNumberArg(arg.substr(at + 1), "seconds"));
  const ghost::Run run = storedRun(s, arg.substr(0, at), false);
  // ghost.time can answer 0 for a missing run, but no position could stand for "none", so this is
  // an error of the script instead.
  if (run.samples.empty()) throw Broken("ghost.at: " + arg.substr(0, at) + " has no stored best run");
  return ghost::sampleAt(run, seconds).body.position;
}

// Has the signature of ScenarioTerm::read, so the table can point at it directly.
sg::Value ghostAt(ScenarioSession& s, const std::string& arg) { return sg::Value::ofVector(ghostPosition(s, arg)); }

// Gives the whole vector; the terms x:, y: and z: each call it and keep one component, so a target
// that resolves to nothing throws Broken for all of them.
sg::Vector3 positionOf(ScenarioSession& s, const std::string& target) {
  sg::GameObject* o = s.objectOf(target);
  if (!o) throw Broken(target + " references nothing");
  return o->transform().position();
}

// The flag of a component that a TYPE.FIELD reference holds.
sg::Value enabledOf(ScenarioSession& s, const std::string& target) {
  // Goes through fieldRef and not objectOf, because the question is about the very component the
  // field refers to; the object alone would not tell which of its components is meant. f.component
  // is the owner of the field, c below is what the field points at.
  const ScenarioSession::FieldRef f = s.fieldRef(target);
  // The accessor is set only for fields that hold components, so it has to be tested before the
  // call.
  if (!f.field->component) throw Broken(target + " is not a component reference");
  sg::Component* c = f.field->component(f.component, f.index);
  // An empty reference reads as false here, where positionOf and textOf throw.
  return sg::Value::ofBool(c && c->enabled());
}

using sg::Value;

// What Android's UI thread displayed, once it has run everything handed to it.
std::vector<std::string> toasts(ScenarioSession& s) {
  // Without the sync a toast still waiting for the UI thread would be missing, and the answer
  // would depend on timing.
  s.rt().syncAndroid();
  return s.rt().simulatedAndroid().displayedToasts();
}

// Where a widget is on the screen: "x0 y0 x1 y1", pixels from the bottom left.
Value rectOf(ScenarioSession& s, const std::string& target) {
  sg::GameObject* o = s.objectOf(target);
  if (!o) throw Broken(target + " references nothing");
  if (!sg::isWidget(*o)) throw Broken("\"" + o->name() + "\" is not on the screen's 2D layer");
  const sg::Device& d = s.rt().device();
  // The layout is told whether a camera is viewing the loaded scenes, since the 2D layer may lie
  // over a 3D picture or stand alone.
  const bool overWorld = sg::Camera::viewing(s.rt().scenes()) != nullptr;
  // The layout is built anew for each read from the device's present screen size, so no rectangle
  // is kept from an earlier size.
  const sg::ScreenRect r = sg::UiLayout(d.screenWidth(), d.screenHeight(), overWorld).rectOf(*o);
  // Rounds to the nearest pixel, halves away from zero. The cast cuts toward zero, so the half
  // must carry the number's sign: 10.5 becomes 11 and -2.7 becomes -3, where adding +0.5 to -2.7
  // would give -2.
  auto n = [](float v) { return std::to_string(static_cast<int>(v + (v < 0 ? -0.5f : 0.5f))); };
  return Value::ofString(n(r.x0) + " " + n(r.y0) + " " + n(r.x1) + " " + n(r.y1));
}

// The text of a UI label or of a 3D text mesh on the object.
Value textOf(ScenarioSession& s, const std::string& target) {
  sg::GameObject* o = s.objectOf(target);
  if (!o) throw Broken(target + " references nothing");
  // The UI label is tried first, so an object with both kinds of text reports the label's.
  if (const sg::Text* label = o->getComponent<sg::Text>()) return Value::ofString(label->text);
  if (const sg::TextMesh* mesh = o->getComponent<sg::TextMesh>()) return Value::ofString(mesh->text);
  throw Broken("\"" + o->name() + "\" has no text label");
}

// Prefix patterns end in their only colon and exact words have none, so at most one row matches a
// term and the rows' order does not change a result. Keep this for new rows: it is what lets
// "ghost.import" stand beside "ghost.imported:". The lambdas capture nothing, as read is a plain
// function pointer.
const std::vector<ScenarioTerm> kTerms = {
    {"scene", false, "the active scene's name",
     [](ScenarioSession& s, const std::string&) { return Value::ofString(s.rt().scenes().activeSceneName()); }},
    {"timescale", false, "the time scale",
     [](ScenarioSession& s, const std::string&) { return Value::ofFloat(s.rt().time().timeScale()); }},
    {"quit", false, "true once the game quit",
     [](ScenarioSession& s, const std::string&) { return Value::ofBool(s.rt().device().hasQuit()); }},
    {"log", false, "the latest log lines, at least the last 1000 (compare with contains)",
     [](ScenarioSession& s, const std::string&) {
       s.rt().syncAndroid();  // with what Android's UI thread logged
       return Value::ofString(s.rt().log().joined());
     }},
    {"lastlog", false, "the last log line",
     [](ScenarioSession& s, const std::string&) {
       // The UI thread may still have lines to write, and one of them could be the last.
       s.rt().syncAndroid();
       return Value::ofString(s.rt().log().last());
     }},
    {"toast", false, "the last toast Android's UI thread displayed",
     [](ScenarioSession& s, const std::string&) {
       const auto shown = toasts(s);
       return Value::ofString(shown.empty() ? std::string() : shown.back());
     }},
    {"toasts", false, "how many toasts Android's UI thread displayed",
     [](ScenarioSession& s, const std::string&) { return Value::ofInt(static_cast<long long>(toasts(s).size())); }},
    {"ads.shown", false,
     "the last advertisement shown (first.banner, first.interstitial, first.rewarded, "
     "second.default, second.rewardedVideo), or empty",
     [](ScenarioSession& s, const std::string&) { return Value::ofString(s.rt().simulatedAds().ledger().lastShown); }},
    {"ads.count:", true, "how many advertisements of that kind were shown",
     [](ScenarioSession& s, const std::string& kind) {
       // A misspelt kind must not pass as a count of 0, or an expect that no such advertisement
       // was shown would hold for the wrong reason.
       if (!sg::ads::isAdKind(kind)) throw Broken("unknown advertisement kind \"" + kind + "\"");
       return Value::ofInt(s.rt().simulatedAds().ledger().count(kind));
     }},
    {"ads.loads:", true, "loads started of first.interstitial or first.rewarded",
     [](ScenarioSession& s, const std::string& kind) {
       // Loads have a counter of their own for just these two kinds, so another kind, first.banner
       // for example, is refused even though ads.count: may know it.
       const sg::ads::AdLedger& l = s.rt().simulatedAds().ledger();
       if (kind == sg::ads::kFirstInterstitial) return Value::ofInt(l.interstitialLoads);
       if (kind == sg::ads::kFirstRewarded) return Value::ofInt(l.rewardedLoads);
       throw Broken("ads.loads takes first.interstitial or first.rewarded, not \"" + kind + "\"");
     }},
    {"browser", false, "the last address opened in the browser",
     [](ScenarioSession& s, const std::string&) { return Value::ofString(s.rt().device().lastUrl()); }},
    {"sound", false, "the last one-shot clip's name",
     [](ScenarioSession& s, const std::string&) { return Value::ofString(s.rt().audio().lastPlayed()); }},
    {"volume", false, "the global listener volume",
     [](ScenarioSession& s, const std::string&) { return Value::ofFloat(s.rt().audio().listenerVolume()); }},
    {"pref.int:", true, "an int in the store (0 when missing)",
     [](ScenarioSession& s, const std::string& k) { return Value::ofInt(s.rt().prefs().getInt(k, 0)); }},
    {"pref.float:", true, "a float in the store (0 when missing)",
     [](ScenarioSession& s, const std::string& k) { return Value::ofFloat(s.rt().prefs().getFloat(k, 0.0f)); }},
    {"pref.string:", true, "a string in the store (empty when missing)",
     [](ScenarioSession& s, const std::string& k) { return Value::ofString(s.rt().prefs().getString(k, "")); }},
    {"ghost.time:", true, "LEVEL or LEVEL/VEHICLE: the time of the level's stored best run, 0 when it has none",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(storedRun(s, t, false).time); }},
    {"ghost.imported:", true, "LEVEL or LEVEL/VEHICLE: the time of the level's imported run, 0 when it has none",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(storedRun(s, t, true).time); }},
    {"ghost.at:", true, "LEVEL[/VEHICLE]@SECONDS: where the level's stored best run is at that moment of the run",
     ghostAt},
    {"ghost.x:", true, "LEVEL[/VEHICLE]@SECONDS: x of ghost.at, as a number",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(ghostPosition(s, t).x); }},
    {"ghost.y:", true, "LEVEL[/VEHICLE]@SECONDS: y of ghost.at, as a number",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(ghostPosition(s, t).y); }},
    {"ghost.z:", true, "LEVEL[/VEHICLE]@SECONDS: z of ghost.at, as a number",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(ghostPosition(s, t).z); }},
    {"ghost.import", false, "what the latest ghost import said: \"imported LEVEL\" or why the file was refused",
     [](ScenarioSession& s, const std::string&) { return Value::ofString(s.lastGhostImport); }},
    {"haskey:", true, "true when the store holds the key",
     [](ScenarioSession& s, const std::string& k) { return Value::ofBool(s.rt().prefs().hasKey(k)); }},
    {"exists:", true, "true when an object of that name or path is in a loaded scene, active or not",
     [](ScenarioSession& s, const std::string& t) { return Value::ofBool(s.rt().scenes().findAny(t) != nullptr); }},
    {"active:", true, "true when the object (NAME or TYPE.FIELD) is active in the hierarchy",
     [](ScenarioSession& s, const std::string& t) {
       // A null object counts as not active, so a script can test an empty reference without
       // stopping; position: and text: throw for the same target.
       sg::GameObject* o = s.objectOf(t);
       return Value::ofBool(o && o->activeInHierarchy());
     }},
    {"position:", true, "the object's world position",
     [](ScenarioSession& s, const std::string& t) { return Value::ofVector(positionOf(s, t)); }},
    {"x:", true, "the object's world x, as a number",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(positionOf(s, t).x); }},
    {"y:", true, "the object's world y, as a number",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(positionOf(s, t).y); }},
    {"z:", true, "the object's world z, as a number",
     [](ScenarioSession& s, const std::string& t) { return Value::ofFloat(positionOf(s, t).z); }},
    {"text:", true, "a label's or 3D text mesh's text (NAME or TYPE.FIELD)", textOf},
    {"texture:", true, "a renderer's main texture (NAME or TYPE.FIELD)",
     [](ScenarioSession& s, const std::string& t) {
       return Value::ofString(widgetOf<sg::Renderer>(s, t, "renderer")->mainTexture);
     }},
    {"fill:", true, "an image's fill amount (NAME or TYPE.FIELD)",
     [](ScenarioSession& s, const std::string& t) {
       return Value::ofFloat(widgetOf<sg::Image>(s, t, "image")->fillAmount);
     }},
    {"pitch:", true, "an audio source's pitch (NAME or TYPE.FIELD)",
     [](ScenarioSession& s, const std::string& t) {
       return Value::ofFloat(widgetOf<sg::AudioSource>(s, t, "audio source")->pitch);
     }},
    {"enabled:", true, "true when the source or component in TYPE.FIELD is switched on", enabledOf},
    {"rect:", true,
     "a widget's rectangle on the screen: x0 y0 x1 y1 in pixels from the bottom left (NAME or TYPE.FIELD)", rectOf},
};

}  // namespace

// The table is filled during static initialization, so this must not be called from another file's
// static initializers.
const std::vector<ScenarioTerm>& scenarioTerms() { return kTerms; }

// Tries the rows in turn and hands a prefix term what follows the pattern: "pref.int:TotalCoins"
// calls the reader with "TotalCoins". Exact words get an empty argument.
sg::Value readTerm(ScenarioSession& s, const std::string& t) {
  for (const ScenarioTerm& term : kTerms) {
    // rfind with position 0 can only match at the very start, which makes it a starts-with test.
    if (term.prefix ? t.rfind(term.pattern, 0) == 0 : t == term.pattern)
      return term.read(s, term.prefix ? t.substr(std::char_traits<char>::length(term.pattern)) : std::string());
  }
  // Comes after the table because many table terms contain a dot too. A misspelt one, such as
  // "pref.itn:Coins", also ends up here and is taken for a field reference.
  if (t.find('.') != std::string::npos) {
    s.needScene();
    return s.fieldValue(s.fieldRef(t));
  }
  throw Broken("unknown term \"" + t + "\"");
}

}  // namespace app
