/*
 * Checks the registry that lets data files and button bindings reach component classes by name.
 * RegProbe registers fields, class-wide values and methods, and the fixture puts one into a live
 * scene. Values go in as JSON through FieldInfo::setJson, with FakeResolver turning names into
 * objects and templates, and come back as text through get(). The tests cover good and bad values,
 * calls by method name, a name registered twice, and the restart of class-wide values when a new
 * Runtime is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/json_field.h"
#include "platform/core/game_object.h"
#include "platform/core/notification.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"

namespace {

using nlohmann::json;

// Numbered from 0 without gaps, so a value is also its position in the name list given at
// registration: "Ice" is 2.
enum class Surface { Tarmac, Gravel, Ice };

// Not registered itself. Its field and method are registered through RegProbe, which shows that
// inherited members work on the derived type.
class RegProbeBase : public sg::Component {
 public:
  bool inherited = false;
  void BaseMethod() { ++baseCalls; }
  int baseCalls = 0;
};

// One field of every kind the registry knows, and one method per argument kind.
class RegProbe : public RegProbeBase {
 public:
  static int Shared;
  static sg::Handle<RegProbe> Static;

  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string label;
  sg::Vector3 offset;
  sg::AnimationCurve curve;
  sg::AudioClip clip;
  sg::TemplateRef prefab;
  sg::Handle<sg::GameObject> target;
  sg::Handle<sg::Text> display;
  Surface surface = Surface::Tarmac;
  std::vector<int> laps;
  std::vector<bool> switches;
  std::vector<std::string> names;
  std::vector<sg::Handle<sg::GameObject>> waypoints;
  std::vector<sg::Handle<sg::Text>> labels;

  // Each method writes its name and the argument it received here, so a test can tell both that
  // the call ran and how the text was converted.
  std::vector<std::string> calls;
  void Reset() { calls.push_back("Reset"); }
  // Taken by value here and by const reference in SayRef. Both forms have to register as the same
  // String argument kind.
  void Say(std::string s) { calls.push_back("Say:" + s); }
  void SayRef(const std::string& s) { calls.push_back("SayRef:" + s); }
  void Add(int n) { calls.push_back("Add:" + std::to_string(n)); }
  void Scale(float f) { calls.push_back("Scale:" + std::to_string(f)); }

  // Empty on purpose: overriding it is what gives the type its update hook, which the hooks check
  // compares with kHookUpdate.
  void update() override {}
};

int RegProbe::Shared = 0;
sg::Handle<RegProbe> RegProbe::Static;
// A class-wide enum whose numbering has a gap: 0, 1 and 3 are named, 2 is no value.
enum class Gear { Park = 0, Drive = 1, Reverse = 3 };
// A plain variable outside any class. staticEnumField takes a pointer to it, so a class-wide field
// does not have to be a static member.
Gear sharedGear = Gear::Park;

// In the Gear list the empty string holds the place of the unnamed 2, so that "Reverse" lands on
// position 3, its real value. Leaving it out would make "Reverse" mean 2.
SG_COMPONENT(RegProbe) {
  t.field("flag", &RegProbe::flag)
      .field("count", &RegProbe::count)
      .field("speed", &RegProbe::speed)
      .field("label", &RegProbe::label)
      .field("offset", &RegProbe::offset)
      .field("curve", &RegProbe::curve)
      .field("clip", &RegProbe::clip)
      .field("prefab", &RegProbe::prefab)
      .field("target", &RegProbe::target)
      .field("display", &RegProbe::display)
      .enumField("surface", &RegProbe::surface, {"Tarmac", "Gravel", "Ice"})
      .field("laps", &RegProbe::laps)
      .field("switches", &RegProbe::switches)
      .field("names", &RegProbe::names)
      .field("waypoints", &RegProbe::waypoints)
      .field("labels", &RegProbe::labels)
      .field("inherited", &RegProbe::inherited)
      .staticField("Shared", &RegProbe::Shared)
      .staticField("Static", &RegProbe::Static)
      .staticEnumField("Gear", &sharedGear, {"Park", "Drive", "", "Reverse"})
      .method("Reset", &RegProbe::Reset)
      .method("Say", &RegProbe::Say)
      .method("SayRef", &RegProbe::SayRef)
      .method("Add", &RegProbe::Add)
      .method("Scale", &RegProbe::Scale)
      .method("BaseMethod", &RegProbe::BaseMethod);
}

// A type with no per-frame hooks at all.
class RegQuiet : public sg::Component {};
// Registered with no fields or methods, so its hooks read 0 and a call to "Reset" on it finds
// nothing.
SG_COMPONENT(RegQuiet) {}

// Objects, clips and templates by name, as the scene loader would offer them.
class FakeResolver : public sg::RefResolver {
 public:
  // std::less<> allows lookups with a string_view directly, without building a std::string for
  // each one. The template set below relies on the same thing.
  std::map<std::string, sg::GameObject*, std::less<>> objects;
  std::set<std::string, std::less<>> templates{"Crate"};
  sg::GameObject* findObject(std::string_view path) override {
    auto it = objects.find(path);
    return it == objects.end() ? nullptr : it->second;
  }
  bool hasTemplate(std::string_view name) override { return templates.count(name) > 0; }
  sg::Services* services() override { return svc; }  // its audio holds the clips
  // Null until SetUp points it at the fixture's Runtime. Clip names are looked up through it.
  sg::Services* svc = nullptr;
};

// The scene inside rt owns the objects, and the raw pointers here stay good as long as the
// "Registry" scene is loaded. type points into the program-wide registry, not into anything the
// fixture owns.
struct TypeRegistryTest : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  FakeResolver resolver;
  RegProbe* probe = nullptr;
  sg::GameObject* hud = nullptr;
  sg::GameObject* bare = nullptr;
  const sg::TypeInfo* type = nullptr;

  void SetUp() override {
    rt.log().setEcho(false);
    // The one clip known by name. "claps" resolves because of this line, and "nosuch" is refused
    // for lack of one.
    rt.audio().addClip({"claps", 2.0f});
    resolver.svc = &rt;
    rt.scenes().registerScene("Registry", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Registry"));
    sg::Scene& s = *rt.scenes().activeScene();
    hud = s.createObject("HUD");
    hud->addComponent<sg::Text>()->text = "score";
    bare = s.createObject("Bare");
    probe = s.createObject("Probe")->addComponent<RegProbe>();
    // Just these two names resolve to objects. The probe is left out, and "Nowhere" in the error
    // table fails because it is not listed.
    resolver.objects = {{"HUD", hud}, {"Bare", bare}};
    type = sg::TypeRegistry::instance().find("RegProbe");
    ASSERT_NE(type, nullptr);
  }

  // Throws on a misspelt field name, so the test fails with that name instead of following a null
  // pointer. An ASSERT macro would not do here, since it returns from the function without a
  // value.
  const sg::FieldInfo& field(const std::string& name) {
    const sg::FieldInfo* f = type->field(name);
    if (!f) throw std::runtime_error("no field " + name);
    return *f;
  }
  void set(const std::string& name, const std::string& jsonText) {
    // The parsed JSON is a temporary that lives until the end of this statement, which covers the
    // whole setJson call.
    field(name).setJson(probe, sg::jsonField(json::parse(jsonText)), resolver);
  }
  // Reads the field as text, so one table can compare all kinds: a list gives "[3, 1, 2]" and a
  // reference gives the name of its object.
  std::string get(const std::string& name) { return field(name).get(probe).toString(); }
};

TEST_F(TypeRegistryTest, FindsTypesByNameAndByClass) {
  auto& reg = sg::TypeRegistry::instance();
  EXPECT_EQ(reg.find<RegProbe>(), type);
  EXPECT_EQ(type->name, "RegProbe");
  // addComponent<RegProbe>() was given no name, so the type information must have been found by
  // class.
  EXPECT_EQ(probe->typeInfo(), type) << "a component added in code knows its registered type";
  EXPECT_EQ(probe->typeName(), "RegProbe");
  EXPECT_EQ(reg.find("NoSuchType"), nullptr);
  EXPECT_EQ(reg.find("regprobe"), nullptr) << "names keep their exact letters";
  EXPECT_EQ(type->field("nosuch"), nullptr);
  EXPECT_EQ(type->method("nosuch"), nullptr);
  const auto names = reg.names();
  EXPECT_NE(std::find(names.begin(), names.end(), "RegProbe"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Button"), names.end());
  // Only overridden per-frame hooks are visited.
  EXPECT_EQ(type->hooks, sg::kHookUpdate);
  EXPECT_EQ(reg.find("RegQuiet")->hooks, 0u);
  // The factory makes a fresh component of the type.
  auto made = type->factory();
  // The factory hands back a base class pointer, so the cast is what proves that the object made
  // is really a RegProbe.
  EXPECT_NE(dynamic_cast<RegProbe*>(made.get()), nullptr);
}

// The rows run in order on one probe, and a later row for the same field replaces the earlier
// value. The checks after the loop depend on that: surface ends as Gravel, not Ice, and clip ends
// as null.
TEST_F(TypeRegistryTest, EveryFieldKindIsSetFromJsonAndReadBack) {
  struct Case {
    const char* field;
    const char* json;
    const char* reads;
    sg::FieldKind kind;
  };
  const Case cases[] = {
      {"flag", "true", "true", sg::FieldKind::Bool},
      {"count", "-42", "-42", sg::FieldKind::Int},
      {"count", "2147483647", "2147483647", sg::FieldKind::Int},
      {"speed", "12.5", "12.5", sg::FieldKind::Float},
      {"speed", "3", "3", sg::FieldKind::Float},  // a whole number is a fine float
      {"label", "\"Lap 1\"", "Lap 1", sg::FieldKind::String},
      {"offset", "[1, -2.5, 3]", "(1, -2.5, 3)", sg::FieldKind::Vector3},
      {"curve", "[[0, 0], [1, 2, 0.5, 0.5]]", "2 keys", sg::FieldKind::Curve},
      {"clip", "\"claps\"", "claps", sg::FieldKind::AudioClip},
      {"clip", "null", "null", sg::FieldKind::AudioClip},
      {"prefab", "\"Crate\"", "Crate", sg::FieldKind::TemplateRef},
      {"target", "\"Bare\"", "Bare", sg::FieldKind::ObjectRef},
      {"target", "null", "null", sg::FieldKind::ObjectRef},
      {"display", "\"HUD\"", "HUD", sg::FieldKind::ComponentRef},
      {"surface", "\"Ice\"", "Ice", sg::FieldKind::Enum},
      {"surface", "1", "Gravel", sg::FieldKind::Enum},
      {"laps", "[3, 1, 2]", "[3, 1, 2]", sg::FieldKind::Array},
      {"laps", "[]", "[]", sg::FieldKind::Array},
      {"switches", "[true, false, true]", "[true, false, true]", sg::FieldKind::Array},
      {"names", "[\"a\", \"b c\"]", "[a, b c]", sg::FieldKind::Array},
      {"waypoints", "[\"HUD\", null, \"Bare\"]", "[HUD, null, Bare]", sg::FieldKind::Array},
      {"labels", "[\"HUD\"]", "[HUD]", sg::FieldKind::Array},
      {"inherited", "true", "true", sg::FieldKind::Bool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.json);
    // The kind belongs to the registration, not to the value, so it can be checked before anything
    // is set.
    EXPECT_EQ(field(c.field).kind, c.kind);
    set(c.field, c.json);
    EXPECT_EQ(get(c.field), c.reads);
  }
  // The values landed in the members, not just in what get() says.
  EXPECT_TRUE(probe->inherited);
  EXPECT_EQ(probe->surface, Surface::Gravel);
  ASSERT_EQ(probe->labels.size(), 1u);
  // The JSON names only the object "HUD". The field's handle type decides which of its components
  // is meant, here its Text.
  EXPECT_EQ(probe->labels[0].get(), hud->getComponent<sg::Text>());
  EXPECT_EQ(probe->display.get(), hud->getComponent<sg::Text>());
  // A null in the list keeps its slot as an empty handle, so the entries after it do not move up.
  EXPECT_EQ(probe->waypoints[1].get(), nullptr);
  EXPECT_EQ(probe->clip, sg::AudioClip{});
  set("curve", "[[0, 0], [1, 2, 0.5, 0.5]]");
  // At time 1 the curve stands exactly on its second key, so the answer is that key's value of 2
  // whatever its two extra numbers are.
  EXPECT_FLOAT_EQ(probe->curve.evaluate(1.0f), 2.0f);
  EXPECT_EQ(probe->switches, (std::vector<bool>{true, false, true}));
}

TEST_F(TypeRegistryTest, ReferenceFieldsLeadToTheirObjects) {
  set("target", "\"Bare\"");
  set("display", "\"HUD\"");
  set("waypoints", "[\"Bare\", \"HUD\"]");
  // The index matters only for lists. A single reference is read with -1.
  EXPECT_EQ(field("target").object(probe, -1), bare);
  // For a component reference, object() gives the object that carries the component, while
  // component() gives the component itself.
  EXPECT_EQ(field("display").object(probe, -1), hud);
  EXPECT_EQ(field("display").component(probe, -1), hud->getComponent<sg::Text>());
  EXPECT_EQ(field("waypoints").object(probe, 1), hud);
  EXPECT_EQ(field("waypoints").object(probe, 2), nullptr) << "past the end";
  // -1 means "not an element", so on a list it leads to nothing instead of to the first entry.
  EXPECT_EQ(field("waypoints").object(probe, -1), nullptr);
  // The accessor itself is empty for such a field, so a caller has to test it before calling it.
  EXPECT_FALSE(static_cast<bool>(field("count").object)) << "a plain field has no object access";
}

// The fields set here first get values other than their defaults. Otherwise a rejected value that
// reset the field would look the same as one that left it alone.
TEST_F(TypeRegistryTest, WrongValuesAreErrorsAndLeaveTheFieldAlone) {
  set("count", "7");
  set("speed", "1.5");
  set("flag", "true");
  set("label", "\"kept\"");
  set("offset", "[1, 2, 3]");
  set("laps", "[1, 2]");
  set("target", "\"Bare\"");
  set("display", "\"HUD\"");
  set("surface", "\"Ice\"");
  set("prefab", "\"Crate\"");
  set("waypoints", "[\"Bare\"]");
  set("clip", "\"claps\"");
  struct Case {
    const char* field;
    const char* json;
    const char* says;
  };
  // The limits are tested one step outside: 2147483648 is one more than the largest 32-bit int,
  // and 3 is one past Ice. 1e300 and -1e39 are fine as doubles but beyond the largest float, about
  // 3.4e38. For lists and curves the message also gives the position of the bad entry, counted
  // from 0.
  const Case cases[] = {
      {"count", "1.5", "expected a whole number, got a number"},
      {"count", "\"3\"", "expected a whole number, got a string"},
      {"count", "2147483648", "out of the 32-bit range"},
      {"count", "-2147483649", "out of the 32-bit range"},
      {"count", "18446744073709551615", "out of the 32-bit range"},  // would wrap to -1
      {"speed", "\"fast\"", "expected a number, got a string"},
      {"speed", "1e300", "out of the float range"},
      {"flag", "1", "expected true or false, got a whole number"},
      {"label", "5", "expected a string, got a whole number"},
      {"label", "null", "expected a string, got null"},
      {"offset", "[1, 2]", "expected a vector [x, y, z]"},
      {"offset", "[1, \"2\", 3]", "expected a vector [x, y, z]"},
      {"offset", "[1e300, 0, 0]", "out of the float range"},
      {"curve", "[[0]]", "a curve key is [time, value]"},
      {"curve", "[[0, \"a\"]]", "curve keys hold numbers only"},
      {"curve", "{}", "expected a curve"},
      {"curve", "[[0, 0], [1e300, 1]]", "1: number out of the float range"},
      {"curve", "[[0, 0, 0, -1e39]]", "0: number out of the float range"},
      {"clip", "\"nosuch\"", "no audio clip named \"nosuch\""},
      {"clip", "3", "expected a clip name"},
      {"prefab", "\"Ghost\"", "no object template named \"Ghost\""},
      {"target", "\"Nowhere\"", "no object at path \"Nowhere\""},
      {"target", "1", "expected an object path"},
      {"display", "\"Bare\"", "object \"Bare\" has no component of the referenced type"},
      {"surface", "\"Snow\"", "unknown enum value \"Snow\""},
      {"surface", "3", "enum value out of range"},
      {"surface", "-1", "enum value out of range"},
      {"surface", "true", "expected an enum name"},
      {"laps", "[1, \"x\", 3]", "[1]: expected a whole number"},
      {"laps", "5", "expected an array"},
      {"waypoints", "[\"HUD\", \"Nowhere\"]", "[1]: no object at path \"Nowhere\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.json);
    const std::string before = get(c.field);
    try {
      set(c.field, c.json);
      // Reached only if set() did not throw, that is, if the bad value was taken.
      ADD_FAILURE() << "accepted";
    } catch (const sg::LoadError& e) {
      // Looks for a part of the message, so the table quotes only the words that matter and the
      // text around them may change.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    // Also catches half-done writes: in [1, "x", 3] the first entry is good and the second fails,
    // yet laps must still read [1, 2].
    EXPECT_EQ(get(c.field), before) << "a rejected value changes nothing";
  }
}

TEST_F(TypeRegistryTest, StaticEnumsReadByNameAndSkipTheGapsOfTheirNumbering) {
  const sg::FieldInfo& gear = field("Gear");
  EXPECT_TRUE(gear.isStatic);
  EXPECT_EQ(gear.kind, sg::FieldKind::Enum);
  set("Gear", "\"Reverse\"");
  EXPECT_EQ(sharedGear, Gear::Reverse);
  EXPECT_EQ(get("Gear"), "Reverse");
  set("Gear", "1");
  EXPECT_EQ(get("Gear"), "Drive");
  // 2 is the gap, and the empty text must not match the placeholder that stands for it. 4 is past
  // the last name, and "Neutral" is not a name at all.
  for (const char* bad : {"2", "\"\"", "4", "\"Neutral\""}) {
    EXPECT_THROW(set("Gear", bad), sg::LoadError) << bad;
    EXPECT_EQ(sharedGear, Gear::Drive) << bad;
  }
  // A value the names do not cover reads as its number.
  sharedGear = static_cast<Gear>(2);
  EXPECT_EQ(get("Gear"), "2");
}

TEST_F(TypeRegistryTest, StaticFieldsAreClassWide) {
  const sg::FieldInfo& shared = field("Shared");
  EXPECT_TRUE(shared.isStatic);
  EXPECT_FALSE(field("count").isStatic);
  auto* other = rt.scenes().activeScene()->createObject("Other")->addComponent<RegProbe>();
  // Written through one component, then read through another and through none: the same 12 each
  // time, because the value does not live in the object passed in.
  shared.setJson(probe, sg::jsonField(json(12)), resolver);
  EXPECT_EQ(RegProbe::Shared, 12);
  EXPECT_EQ(shared.get(other).toString(), "12");
  EXPECT_EQ(shared.get(nullptr).toString(), "12") << "no component is needed for a class-wide field";
  // A class-wide handle reads as its object's name, and as null once that object is gone.
  RegProbe::Static = other;
  EXPECT_EQ(field("Static").get(nullptr).toString(), "Other");
  EXPECT_EQ(field("Static").object(nullptr, -1), &other->gameObject());
  // Destroys the object at once, and its component with it, so other must not be used after this
  // line. The handle still sits in the static and has to notice by itself.
  rt.scenes().activeScene()->destroyNow(other->gameObject());
  EXPECT_EQ(field("Static").get(nullptr).toString(), "null");
  EXPECT_EQ(field("Static").object(nullptr, -1), nullptr);
}

// A text argument is converted to what the method takes: "-12" reaches Add as the int -12, and
// "0.5" reaches Scale as a float, which std::to_string writes with six decimals.
TEST_F(TypeRegistryTest, MethodsAreCalledByNameWithTheirArgument) {
  struct Case {
    const char* method;
    sg::MethodArg arg;
    sg::MethodArg::Kind takes;
    const char* records;
  };
  const Case cases[] = {
      {"Reset", sg::MethodArg::none(), sg::MethodArg::Kind::None, "Reset"},
      {"Say", sg::MethodArg::ofString("Pause"), sg::MethodArg::Kind::String, "Say:Pause"},
      {"SayRef", sg::MethodArg::ofString("Home"), sg::MethodArg::Kind::String, "SayRef:Home"},
      {"Add", sg::MethodArg::ofString("-12"), sg::MethodArg::Kind::Int, "Add:-12"},
      {"Add", sg::MethodArg::ofInt(3), sg::MethodArg::Kind::Int, "Add:3"},
      {"Scale", sg::MethodArg::ofString("0.5"), sg::MethodArg::Kind::Float, "Scale:0.500000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    probe->calls.clear();
    // This is the kind the method's parameter asks for, not the kind passed in. Add takes an Int
    // both for the text "-12" and for the number 3.
    EXPECT_EQ(type->method(c.method)->takes, c.takes);
    EXPECT_TRUE(sg::TypeRegistry::call(*probe, c.method, c.arg));
    EXPECT_EQ(probe->calls, std::vector<std::string>{c.records});
  }
  EXPECT_TRUE(sg::TypeRegistry::call(*probe, "BaseMethod"));
  EXPECT_EQ(probe->baseCalls, 1) << "a method of the base class registers on the derived type";
}

// The two failures are told apart: a name that is not registered returns false, while a known
// method with text that does not convert throws LoadError.
TEST_F(TypeRegistryTest, UnknownMethodsAndBadArgumentsAreReported) {
  probe->calls.clear();
  EXPECT_FALSE(sg::TypeRegistry::call(*probe, "NoSuchMethod"));
  EXPECT_FALSE(sg::TypeRegistry::call(*probe, "reset")) << "exact letters";
  auto* quiet = rt.scenes().activeScene()->createObject("Q")->addComponent<RegQuiet>();
  EXPECT_FALSE(sg::TypeRegistry::call(*quiet, "Reset"));
  // The whole text has to be one number: "1.5" is not cut to 1, two signs are refused, and
  // 99999999999 does not fit 32 bits.
  for (const char* bad : {"abc", "1.5", "", "99999999999", "+-1"})
    EXPECT_THROW(sg::TypeRegistry::call(*probe, "Add", sg::MethodArg::ofString(bad)), sg::LoadError) << bad;
  // "0x10", "inf", "nan" and the leading space are forms that the C function strtof accepts, so a
  // parser built on it alone would let them through. 1e50 is too large for a float, and "1,5" must
  // not be read as 1.
  for (const char* bad : {"abc", "1,5", "", "0x10", "inf", "nan", "1e50", " 1"})
    EXPECT_THROW(sg::TypeRegistry::call(*probe, "Scale", sg::MethodArg::ofString(bad)), sg::LoadError) << bad;
  // The conversion comes before the call, so a bad argument never reaches the method.
  EXPECT_TRUE(probe->calls.empty()) << "nothing ran with a bad argument";
}

TEST(TextParsing, NumbersAndBooleans) {
  EXPECT_EQ(sg::parseIntText("42"), 42);
  EXPECT_EQ(sg::parseIntText("+42"), 42);
  // The lowest int has no positive counterpart: reading the digits as an int first and negating
  // afterwards would overflow at 2147483648.
  EXPECT_EQ(sg::parseIntText("-2147483648"), INT32_MIN);
  EXPECT_FLOAT_EQ(sg::parseFloatText("-0.25"), -0.25f);
  EXPECT_FLOAT_EQ(sg::parseFloatText("+1e3"), 1000.0f);
  EXPECT_FLOAT_EQ(sg::parseFloatText("7"), 7.0f);
  EXPECT_FLOAT_EQ(sg::parseFloatText(".5"), 0.5f);
  EXPECT_TRUE(sg::parseBoolText("true"));
  EXPECT_TRUE(sg::parseBoolText("1"));
  EXPECT_FALSE(sg::parseBoolText("false"));
  EXPECT_FALSE(sg::parseBoolText("0"));
  // Only exact spellings count. "yes" and the capitalised "True" throw instead of quietly reading
  // as false.
  EXPECT_THROW(sg::parseBoolText("yes"), sg::LoadError);
  EXPECT_THROW(sg::parseBoolText("True"), sg::LoadError);
}

// The same name twice must not pull the first type's registration out from under its objects.
// A registry of its own, so the program's registry keeps one type per name.
class RegDuplicate : public sg::Component {};

TEST(TypeRegistryDuplicates, SecondTypeUnderATakenNameLeavesTheFirstIntactAndSaysSo) {
  std::vector<std::string> warnings;
  // The warnings go to a callback, which holds the list by reference. The list is declared first
  // so that it outlives the registry.
  sg::TypeRegistry reg([&warnings](const std::string& text) { warnings.push_back(text); });
  // This reference is used again after the second add, so a later registration must not move or
  // replace the stored entry.
  const sg::TypeInfo& first =
      reg.add<RegProbe>("RegProbe", [](sg::TypeBuilder<RegProbe>& t) { t.field("count", &RegProbe::count); });
  EXPECT_TRUE(warnings.empty());
  reg.add<RegDuplicate>("RegProbe", [](sg::TypeBuilder<RegDuplicate>&) {});
  EXPECT_EQ(reg.find("RegProbe"), &first) << "the name still reaches the first type";
  EXPECT_EQ(reg.find<RegProbe>(), &first);
  EXPECT_EQ(first.name, "RegProbe");
  EXPECT_EQ(first.fields.size(), 1u);
  ASSERT_NE(reg.find<RegDuplicate>(), nullptr);
  // The second type keeps the name it asked for but is reached by its class alone, since a search
  // for the name gives the first one.
  EXPECT_EQ(reg.find<RegDuplicate>()->name, "RegProbe");
  EXPECT_EQ(warnings,
            std::vector<std::string>{"two component types are registered as \"RegProbe\"; names reach the first one"});
}

// Class-wide values of every sort, each registered and on no reset list: a weak handle, a
// container of them, a text, an enum, and state that is no field (a notification's listeners, a
// reference to the program).
class RegFresh : public sg::Component {
 public:
  static int Laps;
  static std::string Driver;
  static sg::Handle<RegFresh> Static;
  static std::vector<sg::Handle<sg::GameObject>> Trail;
  static Gear Mode;
  static sg::Notification<int> Finished;
  static sg::ServicesRef Program;
};
// The start values are mostly not the type's defaults, so a restart that merely zeroed things
// would give 0 laps and Park and fail the test.
int RegFresh::Laps = 3;
std::string RegFresh::Driver = "Ace of the long straight";  // longer than any in-place string
sg::Handle<RegFresh> RegFresh::Static;
std::vector<sg::Handle<sg::GameObject>> RegFresh::Trail;
Gear RegFresh::Mode = Gear::Drive;
sg::Notification<int> RegFresh::Finished;
sg::ServicesRef RegFresh::Program;

// staticField and staticEnumField make a named field that also restarts with a new run. classWide
// takes no name: it registers just the restart, for state that cannot be read or set as a field.
SG_COMPONENT(RegFresh) {
  t.staticField("Laps", &RegFresh::Laps)
      .staticField("Driver", &RegFresh::Driver)
      .staticField("Static", &RegFresh::Static)
      .staticField("Trail", &RegFresh::Trail)
      .staticEnumField("Mode", &RegFresh::Mode, {"Park", "Drive", "", "Reverse"})
      .classWide(&RegFresh::Finished)
      .classWide(&RegFresh::Program);
}

// Building a Runtime is the moment of the restart. Each round changes all seven values, builds a
// second Runtime next to the first and expects the start values back, with no reset call in
// between.
TEST(ClassWideState, EveryNewRunStartsEachRegisteredClassWideValueAgain) {
  sg::Runtime earlier{sg::PrefsStore::inMemory()};
  earlier.log().setEcho(false);
  earlier.scenes().registerScene("Track", [](sg::Scene& s) { s.createObject("Holder")->addComponent<RegFresh>(); });
  ASSERT_TRUE(earlier.scenes().loadNow("Track"));
  sg::GameObject* holder = earlier.scenes().find("Holder");
  ASSERT_NE(holder, nullptr);
  // Counts calls of the listener added in each round. It has to stay at 0, because the restart
  // drops the listener before raise(1) is reached.
  int raised = 0;
  for (int run = 0; run < 2; ++run) {  // the second round shows the start values stayed as they were
    SCOPED_TRACE(run);
    RegFresh::Laps = 9;
    RegFresh::Driver = "Rookie";
    RegFresh::Static = holder->getComponent<RegFresh>();
    // Two live handles, so an empty list afterwards means that the container itself was restarted,
    // not that its entries went null.
    RegFresh::Trail = {holder, holder};
    RegFresh::Mode = Gear::Reverse;
    RegFresh::Finished.add(*holder, [&raised](int) { ++raised; });
    RegFresh::Program = earlier.ref();
    // The earlier run is still alive, so its object still resolves: only the restart clears it.
    sg::Runtime next{sg::PrefsStore::inMemory()};
    EXPECT_EQ(RegFresh::Laps, 3);
    EXPECT_EQ(RegFresh::Driver, "Ace of the long straight");
    EXPECT_EQ(RegFresh::Static.get(), nullptr);
    EXPECT_TRUE(RegFresh::Trail.empty());
    EXPECT_EQ(RegFresh::Mode, Gear::Drive);
    EXPECT_FALSE(RegFresh::Finished.hasListeners());
    // Raised with holder still alive, so a listener that survived the restart would really run and
    // show up in the count.
    RegFresh::Finished.raise(1);
    EXPECT_FALSE(RegFresh::Program);
  }
  EXPECT_EQ(raised, 0);
}

}  // namespace
