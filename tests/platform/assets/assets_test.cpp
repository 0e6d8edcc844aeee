/*
 * Checks how JSON scenes, templates, clip lists, scene lists and settings become live objects and
 * values, and how a bad file is refused. The fixture writes a small data folder and hands its
 * scene list, clips and assets to a Runtime; the tests load scenes by name and look at the result
 * by object path. Components registered here record the hooks and button calls that reach them,
 * which lets the failure cases show that nothing of a rejected file ran. hookLog is a global
 * shared by the tests, so it is cleared before the part being measured.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"
#include "support/in_child.h"

namespace {

std::vector<std::string> hookLog;  // "object:hook" in the order they ran

// A designer-facing component with references of every shape a scene file can hold.
class AssetProbe : public sg::Component {
 public:
  float speed = 0.0f;
  sg::Handle<sg::GameObject> partner;
  // The file gives the path of an object, and the handle is bound to the Text component on it. An
  // object without a Text makes the load fail.
  sg::Handle<sg::Text> label;
  // A null entry in the file keeps its place as an empty handle, so three entries stay three.
  std::vector<sg::Handle<sg::GameObject>> stops;
  std::vector<int> laps;
  // Holds a template's name. The name is checked when the scene loads, and the objects are built
  // when instantiate() is called with it.
  sg::TemplateRef prefab;
  // The scene file gives just the clip's name; the length comes from clips.json, which is 2
  // seconds for "claps".
  sg::AudioClip clip;

  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  // Counts instead of logging, so a test can run frames and still expect hookLog to be empty.
  void update() override { ++updates; }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  int updates = 0;

 private:
  void note(const char* what) { hookLog.push_back(gameObject().name() + ":" + what); }
};

// These are the keys a scene file may set on this component. A key that is not registered is an
// error, as the UnknownField case shows with "sped". The updates counter is left out, so a file
// cannot set it.
SG_COMPONENT(AssetProbe) {
  t.field("speed", &AssetProbe::speed)
      .field("partner", &AssetProbe::partner)
      .field("label", &AssetProbe::label)
      .field("stops", &AssetProbe::stops)
      .field("laps", &AssetProbe::laps)
      .field("prefab", &AssetProbe::prefab)
      .field("clip", &AssetProbe::clip);
}

// A class-wide value that template files set, as the game's services keep them.
class AssetShared : public sg::Component {
 public:
  static int Count;
};
int AssetShared::Count = 0;

// The key looks like an ordinary field in a file but writes the class variable, so the instance
// built last decides the value.
SG_COMPONENT(AssetShared) { t.staticField("Count", &AssetShared::Count); }

// What a menu's buttons reach.
class AssetMenu : public sg::Component {
 public:
  // The prefix tells which handler ran and the rest is the argument it received, so "Level:4"
  // shows that the number in the file arrived as an int.
  std::vector<std::string> pressed;
  void Open(std::string page) { pressed.push_back("Open:" + page); }
  void Level(int n) { pressed.push_back("Level:" + std::to_string(n)); }
  void Back() { pressed.push_back("Back"); }
};

// The three handlers take text, a whole number and nothing. The registered signature decides how a
// binding's "arg" is read: "four" is refused for Level, and any argument is refused for Back.
SG_COMPONENT(AssetMenu) {
  t.method("Open", &AssetMenu::Open).method("Level", &AssetMenu::Level).method("Back", &AssetMenu::Back);
}

// Car refers to objects that come later in the list, such as HUD/Score and Track/Gate2, so
// references cannot be resolved while the objects are still being read in order. Gate2 is
// inactive, Spare's component is disabled and Locked is not interactable, and the tests below rely
// on these states.
const char* kGoodScene = R"({"objects": [
  {"name": "Car", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "AssetProbe", "fields": {
      "speed": 12.5, "partner": "Track/Gate2", "label": "HUD/Score",
      "stops": ["Track/Gate1", "Track/Gate2", null], "laps": [3, 1],
      "prefab": "Crate", "clip": "claps"}}]},
  {"name": "HUD", "children": [
     {"name": "Score", "components": [{"type": "Text", "fields": {"text": "0"}}]},
     {"name": "Play", "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "Menu", "type": "AssetMenu", "method": "Open", "arg": "Garage"},
        {"target": "Menu", "type": "AssetMenu", "method": "Level", "arg": 4},
        {"target": "Menu", "type": "AssetMenu", "method": "Back"}]}}]},
     {"name": "Locked", "components": [{"type": "Button", "fields": {"interactable": false, "onClick": [
        {"target": "Menu", "type": "AssetMenu", "method": "Back"}]}}]}]},
  {"name": "Menu", "components": [{"type": "AssetMenu"}]},
  {"name": "Track", "children": [
     {"name": "Gate1", "position": [0, 0, 10]},
     {"name": "Gate2", "active": false, "position": [0, 0, 20]}]},
  {"name": "Spare", "components": [{"type": "AssetProbe", "enabled": false}]},
  {"template": "Crate", "name": "CrateA", "position": [5, 0, 0]},
  {"template": "Crate", "name": "CrateB", "tag": "Loot", "position": [-5, 0, 0], "rotation": [0, 180, 0]}
]})";

// The template's own references start at its root object.
const char* kCrateTemplate = R"({"name": "Crate", "components": [{"type": "AssetProbe", "fields": {
    "partner": "Crate/Lid", "speed": 1}}],
  "children": [{"name": "Lid", "position": [0, 1, 0]}]})";

// dir is declared before rt, so the runtime is destroyed while its data folder still exists.
// Preferences stay in memory, so nothing is stored between tests.
struct AssetsTest : ::testing::Test {
  sg::test::TempDir dir;
  sg::Runtime rt{sg::PrefsStore::inMemory()};

  void SetUp() override {
    hookLog.clear();
    rt.log().setEcho(false);
    for (const char* sub : {"/scenes", "/templates", "/audio"}) std::filesystem::create_directories(dir.path() + sub);
    // "Broken" is listed but gets no file here. Tests write their own text to it, and one test
    // relies on the file being absent.
    sg::test::writeBytes(dir.file("scenes/scene_list.json"), R"(["Good", "Broken", "Other"])");
    // No sound file is written for "claps". That is logged and does not fail loadClips, so the
    // scenes can still refer to the clip.
    sg::test::writeBytes(dir.file("audio/clips.json"), R"({"claps": 2.0})");
    sg::test::writeBytes(dir.file("templates/Crate.json"), kCrateTemplate);
    writeScene("Good", kGoodScene);
    writeScene("Other", R"({"objects": [{"name": "Elsewhere"}]})");
    // The list and the clips are read through this local pointer first, because setAssets() below
    // takes the object over.
    auto assets = std::make_unique<sg::Assets>(dir.path());
    std::vector<std::string> list;
    std::string error;
    ASSERT_TRUE(assets->loadSceneList(list, error)) << error;
    ASSERT_TRUE(assets->loadClips(rt.audio(), rt.log(), error)) << error;
    rt.scenes().setSceneList(list);
    rt.setAssets(std::move(assets));
  }

  // Replaces an earlier file of the same name, and the next load sees the new text: scene files
  // are read again on each load, unlike templates.
  void writeScene(const std::string& name, const std::string& text) {
    sg::test::writeBytes(dir.file("scenes/" + name + ".json"), text);
  }
  std::string scenePath(const std::string& name) { return dir.file("scenes/" + name + ".json"); }
  // Looks in the active scene, so a scene has to be loaded first. The result is null when no
  // object has that path.
  sg::GameObject* find(const std::string& path) { return rt.scenes().activeScene()->findByPath(path); }
};

TEST_F(AssetsTest, ObjectsTransformsAndReferencesComeFromTheFile) {
  std::string error;
  ASSERT_TRUE(rt.scenes().loadNow("Good", &error)) << error;
  EXPECT_EQ(rt.scenes().activeSceneName(), "Good");
  // The index is the scene's position in the scene list, where "Good" comes first.
  EXPECT_EQ(rt.scenes().activeSceneIndex(), 0);
  sg::GameObject* car = find("Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag(), "Player");
  EXPECT_EQ(car->transform().position(), sg::Vector3(1, 2, 3));
  // The file gives degrees and the transform works them back out of its rotation, so the angle is
  // compared with a tolerance.
  EXPECT_NEAR(car->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_FALSE(find("Track/Gate2")->activeSelf());
  EXPECT_TRUE(find("Track/Gate1")->activeInHierarchy());

  auto* probe = car->getComponent<AssetProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->speed, 12.5f);
  EXPECT_EQ(probe->partner.get(), find("Track/Gate2")) << "a reference may point at an inactive object";
  EXPECT_EQ(probe->label.get(), find("HUD/Score")->getComponent<sg::Text>()) << "component refs by object path";
  EXPECT_EQ(probe->label->text, "0");
  ASSERT_EQ(probe->stops.size(), 3u);
  EXPECT_EQ(probe->stops[0].get(), find("Track/Gate1"));
  EXPECT_EQ(probe->stops[1].get(), find("Track/Gate2"));
  EXPECT_EQ(probe->stops[2].get(), nullptr);
  EXPECT_EQ(probe->laps, (std::vector<int>{3, 1}));
  EXPECT_EQ(probe->prefab.name, "Crate");
  EXPECT_EQ(probe->clip, (sg::AudioClip{"claps", 2.0f}));
}

TEST_F(AssetsTest, HooksRunOnlyOnceTheSceneStartsAndDisabledComponentsWait) {
  // Awake and enable run within loadNow(), before any frame. Start and the first update wait for
  // frame().
  ASSERT_TRUE(rt.scenes().loadNow("Good"));
  EXPECT_NE(std::find(hookLog.begin(), hookLog.end(), "Car:awake"), hookLog.end());
  EXPECT_NE(std::find(hookLog.begin(), hookLog.end(), "Car:enable"), hookLog.end());
  // A disabled component is still woken. What it misses is enable, start and update.
  EXPECT_NE(std::find(hookLog.begin(), hookLog.end(), "Spare:awake"), hookLog.end());
  EXPECT_EQ(std::find(hookLog.begin(), hookLog.end(), "Spare:enable"), hookLog.end()) << "\"enabled\": false";
  rt.frame();
  EXPECT_NE(std::find(hookLog.begin(), hookLog.end(), "Car:start"), hookLog.end());
  EXPECT_EQ(std::find(hookLog.begin(), hookLog.end(), "Spare:start"), hookLog.end());
  EXPECT_EQ(find("Car")->getComponent<AssetProbe>()->updates, 1);
  EXPECT_EQ(find("Spare")->getComponent<AssetProbe>()->updates, 0);
}

TEST_F(AssetsTest, ButtonBindingsCallTheirHandlerWithTheArgument) {
  ASSERT_TRUE(rt.scenes().loadNow("Good"));
  auto* menu = find("Menu")->getComponent<AssetMenu>();
  auto* play = find("HUD/Play")->getComponent<sg::Button>();
  ASSERT_EQ(play->onClick.size(), 3u);
  EXPECT_EQ(play->onClick[0].target.get(), find("Menu"));
  const sg::FieldInfo* onClick = sg::TypeRegistry::instance().find("Button")->field("onClick");
  ASSERT_NE(onClick, nullptr);
  // The field's text form lists the bindings in file order, with the argument already converted
  // and empty brackets for a method that takes none.
  EXPECT_EQ(onClick->get(play).toString(),
            "[Menu/AssetMenu.Open(Garage), Menu/AssetMenu.Level(4), Menu/AssetMenu.Back()]");
  // The click names the object "Play" and not its path "HUD/Play". It is queued, and the handlers
  // run in the next frame.
  rt.queueClick("Play");
  rt.queueClick("Locked");  // not interactable: nothing happens
  rt.frame();
  // One click runs its three bindings in file order. Locked is bound to Back as well, so a
  // reaction from it would show as a second "Back".
  EXPECT_EQ(menu->pressed, (std::vector<std::string>{"Open:Garage", "Level:4", "Back"}));
}

TEST_F(AssetsTest, TemplateInstancesAreIndependentCopiesWithTheirOwnPose) {
  ASSERT_TRUE(rt.scenes().loadNow("Good"));
  sg::GameObject* a = find("CrateA");
  sg::GameObject* b = find("CrateB");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(find("Crate"), nullptr) << "the instance takes the name given in the scene";
  EXPECT_EQ(a->transform().position(), sg::Vector3(5, 0, 0));
  // The template sets no tag; this one comes from the scene's entry for the instance.
  EXPECT_EQ(b->tag(), "Loot");
  EXPECT_NEAR(b->transform().eulerAngles().y, 180.0f, 1e-3f);
  // Each instance's reference points into its own copy.
  auto* pa = a->getComponent<AssetProbe>();
  auto* pb = b->getComponent<AssetProbe>();
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  // The template writes this reference as "Crate/Lid". The first part stands for the template's
  // own root, whatever the instance is called, so it leads to the lid under CrateA.
  EXPECT_EQ(pa->partner.get(), find("CrateA/Lid"));
  EXPECT_EQ(pb->partner.get(), find("CrateB/Lid"));
  // The pose given in the scene moves the root alone: CrateA stands at (5, 0, 0) while its lid
  // stays 1 above it in local terms.
  EXPECT_TRUE(sg::Vector3(0, 1, 0) == find("CrateA/Lid")->transform().localPosition());
  pa->speed = 99;
  // The 1 comes from the template, so writing 99 to the other instance must not reach this one.
  EXPECT_EQ(pb->speed, 1.0f);
}

TEST_F(AssetsTest, InstantiatingATemplateAtRunTime) {
  ASSERT_TRUE(rt.scenes().loadNow("Good"));
  rt.frame();
  // Cleared after the first frame, so that what follows holds the hooks of the new instance alone.
  hookLog.clear();
  auto* probe = find("Car")->getComponent<AssetProbe>();
  sg::GameObject* made = probe->instantiate(probe->prefab, {0, 3, 0}, sg::Quaternion::fromEuler(0, 90, 0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->scene(), rt.scenes().activeScene());
  EXPECT_EQ(made->transform().position(), sg::Vector3(0, 3, 0));
  EXPECT_EQ(made->getComponent<AssetProbe>()->partner.get(), made->findChild("Lid"));
  // Awake and enable run inside instantiate(), and start waits for the next frame. No scene entry
  // renames this instance, so it logs under the template's own name.
  EXPECT_EQ(hookLog, (std::vector<std::string>{"Crate:awake", "Crate:enable"}));
  rt.frame();
  EXPECT_EQ(hookLog.back(), "Crate:start");
  // An unknown template gives null and a log line with its name; nothing is thrown.
  EXPECT_EQ(probe->instantiate(sg::TemplateRef{"Ghost"}, {}, {}), nullptr);
  EXPECT_NE(rt.log().last().find("Ghost"), std::string::npos);
}

// A template's file is read and parsed once: later instances come from what was kept, even when
// the file has changed or gone since.
TEST_F(AssetsTest, ATemplateIsParsedOnceAndKept) {
  ASSERT_TRUE(rt.scenes().loadNow("Good"));
  auto* probe = find("Car")->getComponent<AssetProbe>();
  ASSERT_NE(probe->instantiate(probe->prefab, {}, {}), nullptr);
  // Reading this text again would fail, so another instance with its lid proves that the kept copy
  // was used.
  sg::test::writeBytes(dir.file("templates/Crate.json"), "{ not json");
  sg::GameObject* again = probe->instantiate(probe->prefab, {1, 0, 0}, {});
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->findChild("Lid"), nullptr);
  std::filesystem::remove(dir.file("templates/Crate.json"));
  EXPECT_NE(probe->instantiate(probe->prefab, {2, 0, 0}, {}), nullptr);
}

// Every instance sets the class-wide values its file sets, as a fresh build would, also those set
// by a template inside it.
TEST_F(AssetsTest, KeptTemplatesSetTheirClassWideFieldsForEveryInstance) {
  sg::test::writeBytes(dir.file("templates/Counter.json"),
                       R"({"name": "Counter", "components": [{"type": "AssetShared", "fields": {"Count": 7}}]})");
  // Holder has no AssetShared itself. The value can reach the class only through the Counter
  // nested inside it.
  sg::test::writeBytes(dir.file("templates/Holder.json"),
                       R"({"name": "Holder", "children": [{"template": "Counter"}]})");
  // The scene "Other" uses no template, so the first build of Counter happens inside the loop and
  // not during this load.
  ASSERT_TRUE(rt.scenes().loadNow("Other"));
  sg::Scene& scene = *rt.scenes().activeScene();
  for (const char* name : {"Counter", "Holder"}) {
    for (int k = 0; k < 3; ++k) {  // the first build, then copies of the kept tree
      // Reset before each instance, so that a 7 left by the previous one cannot satisfy the check.
      AssetShared::Count = 0;
      ASSERT_NE(rt.assets()->instantiate(scene, name, {}, {}), nullptr) << name;
      EXPECT_EQ(AssetShared::Count, 7) << name << " instance " << k;
    }
  }
}

// A broken file is a message naming the file and the place, and nothing of it ever runs.
struct BrokenCase {
  // Also becomes part of the test's name through INSTANTIATE_TEST_SUITE_P, so it must be unique
  // and made of letters and digits.
  const char* name;
  const char* text;
  std::vector<const char*> says;  // every part must appear in the message
};

class BrokenScene : public AssetsTest, public ::testing::WithParamInterface<BrokenCase> {};

// A good object with a probe comes first in most files, so a half-built scene would show its hooks.
#define GOOD_FIRST R"({"name": "Early", "components": [{"type": "AssetProbe"}]}, )"

const BrokenCase kBroken[] = {
    {"SyntaxError", "{\"objects\": [\n  {\"name\": \"Early\"},\n  {\"name\": \"A\",, }\n]}", {":3:16: malformed JSON"}},
    {"SyntaxErrorAtTheEnd", "{\"objects\": [\n", {":2:1: malformed JSON"}},
    {"NotASceneObject", "[1, 2]", {": /objects: a scene file is"}},
    {"UnknownTopLevelKey", R"({"objects": [], "lights": 3})", {": /lights: unknown key \"lights\""}},
    {"UnknownType",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "components": [{"type": "Nope"}]}]})",
     {": /objects/1/components/0/type: unknown component type \"Nope\""}},
    {"MissingType",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "components": [{"fields": {}}]}]})",
     {": /objects/1/components/0/type: every component needs a type name"}},
    {"UnknownField",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "components": [{"type": "AssetProbe", "fields": {"sped": 1}}]}]})",
     {": /objects/1/components/0/fields/sped: AssetProbe has no field \"sped\""}},
    {"UnknownObjectKey",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "colour": "red"}]})",
     {": /objects/1: unknown key \"colour\""}},
    {"UnknownComponentKey",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "components": [{"type": "AssetProbe", "feilds": {}}]}]})",
     {": /objects/1/components/0: unknown key \"feilds\""}},
    {"MissingName",
     R"({"objects": [)" GOOD_FIRST R"({"tag": "X"}]})",
     {": /objects/1/name: every object needs a name"}},
    {"WrongFieldType",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "AssetProbe", "fields": {"speed": "fast"}}]}]})",
     {": /objects/1/components/0/fields/speed: expected a number, got a string"}},
    {"WrongPositionType",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "position": [1, 2]}]})",
     {": /objects/1/position: expected a vector [x, y, z]"}},
    {"PositionOutOfTheFloatRange",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "position": [1e300, 0, 0]}]})",
     {": /objects/1/position: number out of the float range"}},
    {"RotationOutOfTheFloatRange",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "children": [{"name": "C", "rotation": [0, -1e39, 0]}]}]})",
     {": /objects/1/children/0/rotation: number out of the float range"}},
    {"InstancePositionOutOfTheFloatRange",
     R"({"objects": [)" GOOD_FIRST R"({"template": "Crate", "position": [0, 0, 1e300]}]})",
     {": /objects/1/position: number out of the float range"}},
    {"NumberTooLargeForADouble",
     "{\"objects\": [\n  {\"name\": \"Early\"},\n  {\"name\": \"B\", \"position\": [1e999, 0, 0]}\n]}",
     {":3:30: number overflow parsing '1e999'"}},
    {"WrongTagType",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "tag": 7}]})",
     {": /objects/1/tag: expected a string"}},
    {"WrongEnabledType",
     R"({"objects": [)" GOOD_FIRST R"({"name": "B", "components": [{"type": "AssetProbe", "enabled": 1}]}]})",
     {": /objects/1/components/0/enabled: expected true or false"}},
    {"DanglingReference",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "AssetProbe", "fields": {"partner": "Ghost/Wheel"}}]}]})",
     {": /objects/1/components/0/fields/partner: no object at path \"Ghost/Wheel\""}},
    {"DanglingReferenceInAnArray",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "AssetProbe", "fields": {"stops": ["Early", "Nowhere"]}}]}]})",
     {": /objects/1/components/0/fields/stops: [1]: no object at path \"Nowhere\""}},
    {"ComponentRefWithoutTheComponent",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "AssetProbe", "fields": {"label": "Early"}}]}]})",
     {"/objects/1/components/0/fields/label: object \"Early\" has no component of the referenced type"}},
    {"DeepInTheTree",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "children": [{"name": "C", "components": [{"type": "AssetProbe", "fields": {"speed": true}}]}]}]})",
     {": /objects/1/children/0/components/0/fields/speed: expected a number, got a boolean"}},
    {"UnknownClip",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "AssetProbe", "fields": {"clip": "boom"}}]}]})",
     {"/fields/clip: no audio clip named \"boom\""}},
    {"UnknownTemplateField",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "AssetProbe", "fields": {"prefab": "Ghost"}}]}]})",
     {"/fields/prefab: no object template named \"Ghost\""}},
    {"UnknownTemplateInstance",
     R"({"objects": [)" GOOD_FIRST R"({"template": "Ghost"}]})",
     {": /objects/1/template: no object template named \"Ghost\""}},
    {"TemplateInstanceUnknownKey",
     R"({"objects": [)" GOOD_FIRST R"({"template": "Crate", "scale": [1, 1, 1]}]})",
     {": /objects/1: unknown key \"scale\""}},
    {"TemplateInstanceWrongPosition",
     R"({"objects": [)" GOOD_FIRST R"({"template": "Crate", "position": "here"}]})",
     {": /objects/1/position: expected a vector"}},
    {"OverrideOfATypeTheRootLacks",
     R"({"objects": [)" GOOD_FIRST R"({"template": "Crate", "overrides": {"Text": {"text": "x"}}}]})",
     {": /objects/1/overrides/Text: the template's root has no Text"}},
    {"OverrideFieldDeepInTheTree",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "children": [{"name": "C"}, {"template": "Crate", "overrides": {"AssetProbe": {"speed": "fast"}}}]}]})",
     {": /objects/1/children/1/overrides/AssetProbe/speed: expected a number, got a string"}},
    {"ComponentEntryNotAnObject",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "children": [{"name": "C", "components": [{"type": "AssetProbe"}, 3]}]}]})",
     {": /objects/1/children/0/components/1/type: every component needs a type name"}},
    {"BindingUnknownMethod",
     R"({"objects": [)" GOOD_FIRST R"({"name": "Menu", "components": [{"type": "AssetMenu"}]},
       {"name": "B", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Menu", "type": "AssetMenu", "method": "Opne", "arg": "x"}]}}]}]})",
     {": /objects/2/components/0/fields/onClick: [0]: method: AssetMenu has no method \"Opne\""}},
    {"BindingUnknownType",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Early", "type": "Nope", "method": "Open"}]}}]}]})",
     {"/fields/onClick: [0]: type: unknown component type \"Nope\""}},
    {"BindingTargetWithoutTheType",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Early", "type": "AssetMenu", "method": "Back"}]}}]}]})",
     {"/fields/onClick: [0]: target: object \"Early\" has no AssetMenu"}},
    {"BindingDanglingTarget",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Ghost", "type": "AssetMenu", "method": "Back"}]}}]}]})",
     {"/fields/onClick: [0]: target: no object at path \"Ghost\""}},
    {"BindingBadIntArgument",
     R"({"objects": [)" GOOD_FIRST R"({"name": "Menu", "components": [{"type": "AssetMenu"}]},
       {"name": "B", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Menu", "type": "AssetMenu", "method": "Level", "arg": "four"}]}}]}]})",
     {"/objects/2/components/0/fields/onClick: [0]: arg: \"four\" is not a whole number"}},
    {"BindingArgumentForANoArgumentMethod",
     R"({"objects": [)" GOOD_FIRST R"({"name": "Menu", "components": [{"type": "AssetMenu"}]},
       {"name": "B", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Menu", "type": "AssetMenu", "method": "Back", "arg": "x"}]}}]}]})",
     {"/fields/onClick: [0]: arg: AssetMenu.Back takes no argument"}},
    {"BindingUnknownKey",
     R"({"objects": [)" GOOD_FIRST R"({"name": "Menu", "components": [{"type": "AssetMenu"}]},
       {"name": "B", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Menu", "type": "AssetMenu", "method": "Back", "args": "x"}]}}]}]})",
     {"/fields/onClick: [0]: unknown key \"args\" in a button binding"}},
    {"BindingNotAnObject",
     R"({"objects": [)" GOOD_FIRST
     R"({"name": "B", "components": [{"type": "Button", "fields": {"onClick": ["Menu.Back"]}}]}]})",
     {"/fields/onClick: [0]: expected a binding"}},
};

// Loads a good scene, then tries the broken one twice, at once and deferred. Both attempts must
// leave the good scene running and log the same message.
TEST_P(BrokenScene, NamesTheFileAndThePlaceAndChangesNothing) {
  const BrokenCase& c = GetParam();
  ASSERT_TRUE(rt.scenes().loadNow("Good"));
  rt.frame();
  auto* running = find("Car")->getComponent<AssetProbe>();
  // The handle turns empty if the component is destroyed, so checking it after the failed load
  // shows that the raw pointer may still be used.
  const sg::Handle<AssetProbe> alive(running);
  // Taken after a frame with the good scene running. An equal count later means that objects built
  // before the error was found were destroyed again.
  const std::size_t objectsBefore = sg::Object::liveCount();
  hookLog.clear();
  writeScene("Broken", c.text);

  std::string error;
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  // rfind with position 0 matches only at the very start of the string.
  EXPECT_EQ(error.rfind(scenePath("Broken"), 0), 0u) << "starts with the file: " << error;
  for (const char* part : c.says)
    EXPECT_NE(error.find(part), std::string::npos) << "missing \"" << part << "\" in: " << error;
  // The log gets the same text that the caller receives through the error argument.
  EXPECT_EQ(rt.log().last(), error);
  EXPECT_TRUE(hookLog.empty()) << "a component of the broken file ran " << hookLog.front();
  EXPECT_EQ(sg::Object::liveCount(), objectsBefore) << "nothing of the broken file is left over";
  EXPECT_EQ(rt.scenes().activeSceneName(), "Good");
  ASSERT_TRUE(alive);
  rt.frame();
  // One update ran before the failed load and one in this frame. The deferred attempt below adds
  // the third.
  EXPECT_EQ(running->updates, 2) << "the previous scene keeps running";

  // The game's own deferred load fails the same way at the end of the frame.
  rt.scenes().loadScene("Broken");
  rt.frame();
  EXPECT_EQ(rt.scenes().activeSceneName(), "Good");
  // A failed deferred load is dropped and not tried again in the next frame.
  EXPECT_FALSE(rt.scenes().loadPending());
  EXPECT_EQ(rt.log().last(), error);
  EXPECT_TRUE(hookLog.empty());
  EXPECT_EQ(running->updates, 3);
}

INSTANTIATE_TEST_SUITE_P(Assets, BrokenScene, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetsTest, BrokenTemplateFileNamesTheTemplateAndItsPlace) {
  // The JSON is well formed, so the mistake shows only when the reference is resolved: the
  // template's root has no child "Nope".
  sg::test::writeBytes(dir.file("templates/Bad.json"),
                       R"({"name": "Bad", "components": [{"type": "AssetProbe", "fields": {"partner": "Bad/Nope"}}]})");
  sg::test::writeBytes(dir.file("templates/Garbled.json"), "{\"name\": \"Garbled\",\n \"components\": [}");
  writeScene("Broken", R"({"objects": [{"name": "A"}, {"template": "Bad"}]})");
  std::string error;
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  // The message is built from the outside in: first the scene file and the place that uses the
  // template, then the template's file and the place inside it.
  EXPECT_NE(error.find(scenePath("Broken") + ": /objects/1/template: "), std::string::npos) << error;
  EXPECT_NE(error.find(dir.file("templates/Bad.json") + ": /components/0/fields/partner: no object at path"),
            std::string::npos)
      << error;
  writeScene("Broken", R"({"objects": [{"template": "Garbled"}]})");
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  EXPECT_NE(error.find(dir.file("templates/Garbled.json") + ":2:17: malformed JSON"), std::string::npos) << error;
  EXPECT_TRUE(hookLog.empty());
}

// A template that includes itself, directly or through others, would be built for ever.
TEST_F(AssetsTest, TemplatesThatIncludeThemselvesAreErrorsNamingTheChain) {
  sg::test::writeBytes(dir.file("templates/Mirror.json"),
                       R"({"name": "Mirror", "children": [{"template": "Mirror"}]})");
  sg::test::writeBytes(dir.file("templates/Ping.json"), R"({"name": "Ping", "children": [{"template": "Pong"}]})");
  // Ball takes index 0, so the reference back to Ping is /children/1 in the message below.
  sg::test::writeBytes(dir.file("templates/Pong.json"),
                       R"({"name": "Pong", "children": [{"name": "Ball"}, {"template": "Ping"}]})");
  std::string error;
  writeScene("Broken", R"({"objects": [{"name": "A"}, {"template": "Mirror"}]})");
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  // Compares the whole message from its start: the scene file and place, the template file and
  // place, and then the chain.
  EXPECT_EQ(error.rfind(scenePath("Broken") + ": /objects/1/template: " + dir.file("templates/Mirror.json") +
                            ": /children/0/template: template \"Mirror\" includes itself (Mirror -> Mirror)",
                        0),
            0u)
      << error;
  writeScene("Broken", R"({"objects": [{"template": "Ping"}]})");
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  EXPECT_NE(error.find("/children/1/template: template \"Ping\" includes itself (Ping -> Pong -> Ping)"),
            std::string::npos)
      << error;
  // The message passes through two files but stays on a single line.
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // The same at run time: nothing is made and the log says why.
  ASSERT_TRUE(rt.scenes().loadNow("Other"));
  const std::size_t objects = sg::Object::liveCount();
  // The same two files as above, entered from the other side, so the chain is told starting with
  // Pong.
  EXPECT_EQ(rt.assets()->instantiate(*rt.scenes().activeScene(), "Pong", {}, {}), nullptr);
  EXPECT_NE(rt.log().last().find("template \"Pong\" includes itself (Pong -> Ping -> Pong)"), std::string::npos)
      << rt.log().last();
  EXPECT_EQ(sg::Object::liveCount(), objects);
}

// Children inside children, 64 deep counting the objects of template instances, and no deeper.
TEST_F(AssetsTest, ObjectsNestingDeeperThanTheLimitAreAnError) {
  // Writes the opening parts in one loop and closes them in the other, so even 100000 levels need
  // no recursion here. nested(1) is {"name": "L0"} and nested(2) is {"name": "L0", "children":
  // [{"name": "L1"}]}.
  auto nested = [](int levels) {
    std::string text = R"({"name": "L0")";
    for (int k = 1; k < levels; ++k) text += R"(, "children": [{"name": "L)" + std::to_string(k) + "\"";
    for (int k = 1; k < levels; ++k) text += "}]";
    return text + "}";
  };
  std::string error;
  // 64 objects inside one another are exactly at the limit and must still load.
  writeScene("Broken", R"({"objects": [)" + nested(64) + "]}");
  EXPECT_TRUE(rt.scenes().loadNow("Broken", &error)) << error;
  writeScene("Broken", R"({"objects": [)" + nested(65) + "]}");
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  std::string place = "/objects/0";
  // The 65th object is the first one too deep. It lies 64 steps below /objects/0, so the loop adds
  // "/children/0" 64 times.
  for (int k = 1; k < 65; ++k) place += "/children/0";
  EXPECT_EQ(error, scenePath("Broken") + ": " + place + ": objects nest more than 64 deep");
  // A template of 60 levels placed 5 levels down is as deep.
  sg::test::writeBytes(dir.file("templates/Tower.json"), nested(60));
  // A to E are levels 1 to 5 and the root of Tower is level 6, so its 60th object lands on level
  // 65.
  writeScene(
      "Broken",
      R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C",)"
      R"( "children": [{"name": "D", "children": [{"name": "E", "children": [{"template": "Tower"}]}]}]}]}]}]})");
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  // The limit is crossed inside the template, so the message also gives the place within
  // Tower.json.
  EXPECT_NE(error.find(dir.file("templates/Tower.json") + ": /children/0/"), std::string::npos) << error;
  EXPECT_NE(error.find(": objects nest more than 64 deep"), std::string::npos) << error;
  // Far deeper than any stack would take: still one clear error.
  writeScene("Broken", R"({"objects": [)" + nested(100000) + "]}");
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error));
  EXPECT_NE(error.find(": objects nest more than 64 deep"), std::string::npos) << error.substr(0, 200);
}

// The two failures are told apart: the first name is refused because of the scene list, the second
// passes the list and fails when its file is read.
TEST_F(AssetsTest, MissingSceneFileOrSceneOutsideTheList) {
  std::string error;
  EXPECT_FALSE(rt.scenes().loadNow("NotListed", &error));
  EXPECT_NE(error.find("not in the scene list"), std::string::npos) << error;
  EXPECT_FALSE(rt.scenes().loadNow("Broken", &error)) << "listed, but there is no file";
  EXPECT_NE(error.find(scenePath("Broken") + ": cannot read"), std::string::npos) << error;
}

TEST_F(AssetsTest, SceneListAndClipFilesAreChecked) {
  sg::Assets assets(dir.path());
  std::vector<std::string> list{"kept"};
  std::string error;
  // The first entry is valid and the second is not, so a reader that filled the list as it went
  // would leave "A" in it.
  sg::test::writeBytes(dir.file("scenes/scene_list.json"), R"(["A", 3])");
  EXPECT_FALSE(assets.loadSceneList(list, error));
  EXPECT_NE(error.find("scene_list.json: /1: expected a scene name"), std::string::npos) << error;
  EXPECT_EQ(list, std::vector<std::string>{"kept"}) << "a bad list changes nothing";
  EXPECT_TRUE(assets.hasTemplate("Crate"));
  // That path leads to a file that exists, so the answer comes from the check of the name and not
  // from a missing file.
  EXPECT_FALSE(assets.hasTemplate("../scenes/Good")) << "template names stay inside the templates folder";
  EXPECT_FALSE(assets.hasTemplate(""));
}

TEST_F(AssetsTest, AClipListIsCheckedWholeAndEachClipWithoutItsFileIsLoggedOnce) {
  sg::Assets assets(dir.path());
  sg::Log log;
  log.setEcho(false);
  std::string error;
  // "bell" is a valid entry beside the bad "claps". It must not be added, so the whole list has to
  // be checked before any clip is.
  sg::test::writeBytes(dir.file("audio/clips.json"), R"({"bell": 0.5, "claps": -1})");
  sg::Audio rejected;
  EXPECT_FALSE(assets.loadClips(rejected, log, error));
  EXPECT_NE(error.find("clips.json: /claps: expected a length in seconds"), std::string::npos) << error;
  EXPECT_EQ(rejected.findClip("bell"), nullptr) << "a bad list adds no clip";

  // The game goes on without a sound file: the clip is there, silent, and named once.
  sg::test::writeBytes(dir.file("audio/clips.json"), R"({"claps": 2.0, "coin": 0.5, "../coin": 0.5})");
  // Gives "claps" its file, so it is not among the logged clips. These four bytes are enough, as
  // loading the list asks for the file and not for playable sound.
  sg::test::writeBytes(dir.file("audio/claps.wav"), "RIFF");
  // Lies beside the audio folder, just where "../coin" would lead, so merely looking for a file at
  // that path would find this one.
  sg::test::writeBytes(dir.file("coin.wav"), "RIFF");
  sg::Audio audio;
  ASSERT_TRUE(assets.loadClips(audio, log, error)) << error;
  ASSERT_NE(audio.findClip("coin"), nullptr);
  EXPECT_FLOAT_EQ(audio.findClip("coin")->length, 0.5f);
  EXPECT_NE(audio.findClip("claps"), nullptr);
  // Three clips are listed and two of them lack a sound file.
  ASSERT_EQ(log.lines().size(), 2u) << log.joined();
  EXPECT_NE(log.lines()[0].find("clips.json: the clip \"../coin\" has no sound file"), std::string::npos)
      << "a clip name that leaves the audio folder has no file either";
  EXPECT_NE(log.lines()[1].find("clips.json: the clip \"coin\" has no sound file coin.wav"), std::string::npos)
      << log.lines()[1];
}

TEST_F(AssetsTest, TwoNamesOfTheListCanOpenOneSceneFile) {
  sg::test::writeBytes(dir.file("scenes/scene_list.json"),
                       R"(["Good", {"name": "GoodAgain", "file": "Good"}, "Other"])");
  auto assets = std::make_unique<sg::Assets>(dir.path());
  std::vector<std::string> list;
  std::string error;
  ASSERT_TRUE(assets->loadSceneList(list, error)) << error;
  EXPECT_EQ(list, (std::vector<std::string>{"Good", "GoodAgain", "Other"}));
  rt.scenes().setSceneList(list);
  // The scene manager holds just the names, and the assets object knows that "GoodAgain" opens
  // Good.json. The two have to be replaced together.
  rt.setAssets(std::move(assets));
  ASSERT_TRUE(rt.scenes().loadNow("GoodAgain", &error)) << error;
  EXPECT_EQ(rt.scenes().activeSceneName(), "GoodAgain");
  // The index follows the name's place in the list, not the file, which "Good" at index 0 shares.
  EXPECT_EQ(rt.scenes().activeSceneIndex(), 1);
  EXPECT_NE(find("Car"), nullptr) << "built from Good.json";

  struct Case {
    const char* list;
    const char* says;
  };
  // The first three have the wrong shape: no file, a file that is not text, an extra key. The
  // others have the right shape but a file name that is empty or contains a folder.
  const Case cases[] = {
      {R"([{"name": "A"}])", "/0: expected a scene name or {\"name\": NAME, \"file\": FILE}"},
      {R"([{"name": "A", "file": 3}])", "/0: expected a scene name or"},
      {R"(["A", {"name": "B", "file": "C", "extra": 1}])", "/1: expected a scene name or"},
      {R"([{"name": "A", "file": "../templates/Crate"}])", "/0: file: \"../templates/Crate\" is not a scene file name"},
      {R"([{"name": "A", "file": ""}])", "/0: file: \"\" is not a scene file name"},
      // A plain entry is its own file name and is held to the same rule.
      {R"(["Good", "../../outside"])", "/1: \"../../outside\" is not a scene file name"},
      {R"(["../templates/Crate"])", "/0: \"../templates/Crate\" is not a scene file name"},
      {R"(["sub/Good"])", "/0: \"sub/Good\" is not a scene file name"},
      {R"([""])", "/0: \"\" is not a scene file name"},
  };
  for (const auto& c : cases) {
    sg::test::writeBytes(dir.file("scenes/scene_list.json"), c.list);
    // A new object for each case, so that a list accepted earlier cannot hide a failure.
    sg::Assets bad(dir.path());
    EXPECT_FALSE(bad.loadSceneList(list, error)) << c.list;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// What the asset reader is given in place of a file: refused with the reason, at once (a FIFO
// used to wait for ever for a writer, /dev/zero to fill the memory), and a file past the size
// limit too. Run in a child with an alarm, so that a hang fails instead of stopping the tests.
TEST(AssetFile, OnlyRegularFilesWithinTheLimitAreRead) {
  sg::test::TempDir dir;
  struct Case {
    const char* what;
    // Puts the thing to be read at the given path. False means that it could not be made, which
    // stops the test before any reading.
    std::function<bool(const std::string&)> make;
    const char* problem;  // nullptr: read
  };
  const Case cases[] = {
      {"Regular",
       [](const std::string& p) {
         sg::test::writeBytes(p, "{}");
         return true;
       },
       nullptr},
      {"AtTheLimit",
       [](const std::string& p) {
         sg::test::writeBytes(p, "");
         // Extends the empty file to exactly the limit without writing its contents; the added
         // part reads as zero bytes.
         return ::truncate(p.c_str(), sg::kMaxAssetFileBytes) == 0;
       },
       nullptr},
      {"Fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "it is a FIFO, not a regular file"},
      {"LinkToDevZero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
       "it is a device, not a regular file"},
      {"Folder", [](const std::string& p) { return std::filesystem::create_directory(p); },
       "it is a folder, not a regular file"},
      {"PastTheLimit",
       [](const std::string& p) {
         sg::test::writeBytes(p, "");
         // One byte more than the accepted case above, so the two together pin the limit exactly.
         return ::truncate(p.c_str(), sg::kMaxAssetFileBytes + 1) == 0;
       },
       "it is larger than 16 MiB"},
      {"Missing", [](const std::string&) { return true; }, "No such file or directory"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.what);
    ASSERT_TRUE(c.make(path)) << c.what;
    // The child answers with an empty string when it saw what the case expects, and otherwise with
    // a sentence that the parent prints.
    const std::string failure = sg::test::inChild([&]() -> std::string {
      ::alarm(10);
      std::string text;
      std::string problem;
      const bool read = sg::readTextFile(path, text, problem);
      if (c.problem == nullptr) return read ? "" : "not read: " + problem;
      if (read) return "read " + std::to_string(text.size()) + " bytes";
      // The reason is compared in full, so a file refused for the wrong reason fails too.
      return problem == c.problem ? "" : "the reason given is \"" + problem + "\"";
    });
    EXPECT_EQ(failure, "") << c.what;
  }
}

TEST_F(AssetsTest, SettingsComeFromTheSettingsFile) {
  sg::Assets assets(dir.path());
  sg::Settings settings;
  std::string error;
  // The settings file is optional, unlike a scene: its absence counts as success and leaves the
  // settings empty.
  EXPECT_TRUE(assets.loadSettings(settings, error)) << "no settings file is no settings";
  EXPECT_FALSE(settings.has("moreGamesLink"));
  sg::test::writeBytes(dir.file("settings.json"), R"({"moreGamesLink": "https://example.org/games", "empty": ""})");
  ASSERT_TRUE(assets.loadSettings(settings, error)) << error;
  EXPECT_EQ(settings.get("moreGamesLink"), "https://example.org/games");
  EXPECT_TRUE(settings.has("empty"));
  EXPECT_EQ(settings.get("missing"), "");
  EXPECT_FALSE(settings.developerMode()) << "no developer setting: the development keys stay dead";
  sg::test::writeBytes(dir.file("settings.json"), R"({"developerMode": "on"})");
  ASSERT_TRUE(assets.loadSettings(settings, error)) << error;
  // The file gives this setting as the text "on". The last bad case below shows that a word other
  // than "on" or "off" is refused.
  EXPECT_TRUE(settings.developerMode());

  // One object is passed to the four bad files in turn, so a value set by any of them would still
  // be there for the check.
  sg::Settings untouched;
  // The last two put a good "a" before the mistake, so a loader that stored values while reading
  // would be caught. The third is cut off and is placed by line because it does not parse.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"moreGamesLink": 3})", "settings.json: /moreGamesLink: expected a text value"},
      {R"(["a"])", "settings.json: expected an object of setting name -> text"},
      {R"({"a": "b",)", "settings.json:1:"},
      {R"({"a": "b", "developerMode": "yes"})", "settings.json: /developerMode: expected \"on\" or \"off\""},
  };
  for (const auto& [text, says] : bad) {
    sg::test::writeBytes(dir.file("settings.json"), text);
    EXPECT_FALSE(assets.loadSettings(untouched, error)) << text;
    EXPECT_NE(error.find(says), std::string::npos) << error;
    EXPECT_FALSE(untouched.has("a")) << "a bad file sets nothing";
  }
}

}  // namespace
