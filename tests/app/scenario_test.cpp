/*
 * Runs scenario scripts against small scenes written to a temporary folder and checks the exit
 * status, the messages, the printed output and the state the game is left in. ScenarioTest writes
 * the assets and the options in SetUp; run() then builds a new Scenario from them and keeps it
 * alive, so that rt() and probe() can look inside after the script ends. Both helpers therefore
 * need a run() first, and probe() also needs a loaded scene that holds a ScnProbe. ScnProbe is
 * what the scripts act on: it offers fields and methods of several kinds and records the Space key
 * as the frames pass. The tokenizer and grammar tests call the app functions directly, without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "app/scenario_session.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"

namespace {

// The names given to enumField for this type are listed in the same order as the enumerators. A
// change to one list needs the same change to the other.
enum class Gear { Park, Drive, Reverse };

// Everything a script can reach: fields of each kind, methods of each argument kind, and the key
// state it saw in every frame.
class ScnProbe : public sg::Component {
 public:
  // Starts at 3 in the Menu scene, not at this default, so the totals the tests expect build on 3
  // or on a value set by the script.
  int count = 0;
  // A float field, compared with a tolerance by expect. The scene sets it to 1.5, which a float
  // holds exactly.
  float speed = 0.0f;
  std::string title;
  // Reads as the text true or false, so comparing it with 1 does not hold.
  bool on = false;
  sg::Vector3 where;
  Gear gear = Gear::Park;
  // A reference to an object, given in scenes and scripts by the object's name. It can be empty,
  // and then reads as null.
  sg::Handle<sg::GameObject> target;
  // A reference to a Text component, yet it is also written as an object name: "Score" stands for
  // the text label on the object Score.
  sg::Handle<sg::Text> label;
  // An array field. Scripts can read one entry by its index from 0, but can set it only as a
  // whole.
  std::vector<int> laps;

  // The Space key as one update saw it, together with the frame number, which the tests use to
  // label their failures.
  struct Seen {
    long long frame;
    bool down, held, up;
  };
  // Grows by one entry for each update, so its size is the number of frames this probe has lived
  // through. Scripts read that size as framesSeen.
  std::vector<Seen> space;

  // Samples the key state during the frame itself. The down and up flags hold for a single frame,
  // so looking at the input after the script has ended would miss them.
  void update() override {
    const sg::Input& in = input();
    space.push_back(
        {time().frameCount(), in.getKeyDown(sg::Key::Space), in.getKey(sg::Key::Space), in.getKeyUp(sg::Key::Space)});
  }
  // This method and the three after it cover the argument kinds a script can pass: none, a whole
  // number, text and a float. Add is also what the Play button calls, with 10 as its argument.
  void Bump() { ++count; }
  void Add(int n) { count += n; }
  void Rename(const std::string& s) { title = s; }
  void Scale(float f) { speed *= f; }
};

// Makes the probe reachable by name; what is not registered here, such as the space list itself,
// cannot be read or set by a script. The framesSeen entry has a getter but no setter, which is why
// setting it is refused as working state.
SG_COMPONENT(ScnProbe) {
  t.field("count", &ScnProbe::count)
      .field("speed", &ScnProbe::speed)
      .field("title", &ScnProbe::title)
      .field("on", &ScnProbe::on)
      .field("where", &ScnProbe::where)
      .enumField("gear", &ScnProbe::gear, {"Park", "Drive", "Reverse"})
      .field("target", &ScnProbe::target)
      .field("label", &ScnProbe::label)
      .field("laps", &ScnProbe::laps)
      .readOnly("framesSeen", sg::FieldKind::Int,
                [](const ScnProbe& p) { return sg::Value::ofInt(static_cast<long long>(p.space.size())); })
      .method("Bump", &ScnProbe::Bump)
      .method("Add", &ScnProbe::Add)
      .method("Rename", &ScnProbe::Rename)
      .method("Scale", &ScnProbe::Scale);
}

// The scene most tests start in; its values are repeated as literals throughout the expectations,
// so a change here breaks them. Probe refers to Ramp and Score, which come later in the list. Ramp
// has no text label and Hidden is inactive, and several error and state checks rely on that. The
// argument of Play is the text "10", although Add takes an int.
const char* kMenu = R"({"objects": [
  {"name": "Probe", "components": [{"type": "ScnProbe", "fields": {
     "count": 3, "speed": 1.5, "title": "Stunt Cars", "on": true, "where": [1, 2, 3], "gear": "Drive",
     "target": "Ramp", "label": "Score", "laps": [4, 5, 6]}}]},
  {"name": "Score", "components": [{"type": "Text", "fields": {"text": "120 coins"}}]},
  {"name": "Ramp", "position": [1.5, -2, 30]},
  {"name": "Hidden", "active": false},
  {"name": "Play", "components": [{"type": "Button", "fields": {"onClick": [
     {"target": "Probe", "type": "ScnProbe", "method": "Add", "arg": "10"}]}}]}
]})";

// Fixture holding the temporary assets, the two output streams and the latest Scenario. Members
// are destroyed in reverse order of declaration, so the scenario goes before the streams and the
// folder it was given. Keep it declared after them.
struct ScenarioTest : ::testing::Test {
  sg::test::TempDir dir;
  // Receive what the Scenario writes: the print command goes to out, and failures and errors go to
  // err.
  std::ostringstream out, err;
  // Shared by the Scenario objects of one test. Changing an option after run() does not rebuild
  // the scenario that is already there.
  app::HostOptions options;

  // Lays out the asset folder before any Scenario exists. A test that wants other assets
  // overwrites or removes files after this and before its first run.
  void SetUp() override {
    // The templates folder stays empty; it is created next to the two that receive files below.
    for (const char* sub : {"/scenes", "/templates", "/audio"}) std::filesystem::create_directories(dir.path() + sub);
    // The start command brings up Menu, the first name in the list. A scene file that is not
    // listed here cannot be loaded by name.
    sg::test::writeBytes(dir.file("scenes/scene_list.json"), R"(["Menu", "Garage"])");
    sg::test::writeBytes(dir.file("scenes/Menu.json"), kMenu);
    // A second scene without a ScnProbe, which lets a test tell "no scene loaded" from "scene
    // loaded, but no such component".
    sg::test::writeBytes(dir.file("scenes/Garage.json"), R"({"objects": [{"name": "Lift"}]})");
    sg::test::writeBytes(dir.file("audio/clips.json"), R"({"click": 0.2})");
    options.memoryPrefs = true;
    // Points the game at the temporary folder, so the scenes are the ones written above.
    options.assetDir = dir.path();
    options.echoLog = false;
  }

  // Runs a script in a fresh game; the scenario stays for inspection.
  std::unique_ptr<app::Scenario> scenario;
  // Runs the script text in a new game and returns its exit status. Nothing carries over from an
  // earlier run, so a test can call it repeatedly, and references taken from rt() or probe()
  // before the call are dangling after it.
  int run(const std::string& script) {
    // Empties both streams first, so that the text compared afterwards belongs to this run alone.
    out.str("");
    err.str("");
    // The new Scenario is constructed before the assignment destroys the previous one, so for a
    // moment two exist side by side.
    scenario = std::make_unique<app::Scenario>(options, out, err);
    // The second argument is the script name that heads the messages, which is why they begin with
    // t.scn.
    return scenario->runText(script, "t.scn");
  }
  // Dereferences the scenario, so it is valid only once run() has been called.
  sg::Runtime& rt() { return scenario->runtime(); }
  // Dereferences the result of the search without a check. Use it only after a script that leaves
  // a scene with a ScnProbe loaded: Menu qualifies, Garage does not.
  ScnProbe& probe() { return *rt().scenes().findObjectOfType<ScnProbe>(true); }
};

// ---- tokenizer -----------------------------------------------------------------------------

TEST(ScenarioTokenizer, SplitsOnBlanksWithQuotesEscapesAndComments) {
  // A script line and the tokens it must split into.
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  // A backslash escapes a quote or another backslash; before other characters, as in \n here, it
  // stays in the text. A pair of quotes with nothing between them yields one empty token, while a
  // blank line yields none. That difference lets a script store an empty string.
  const Case cases[] = {
      {"frames 3", {"frames", "3"}},
      {"  set \t A.b   \"x y\"  ", {"set", "A.b", "x y"}},
      {"frames 2\r", {"frames", "2"}},  // a file saved with CRLF
      {R"(expect text:Score == "say \"hi\"")", {"expect", "text:Score", "==", "say \"hi\""}},
      {R"(print "back\\slash")", {"print", "back\\slash"}},
      {R"(print "keep \n as is")", {"print", "keep \\n as is"}},
      {"# a whole comment line", {}},
      {"frames 3 # and a trailing comment", {"frames", "3"}},
      {R"(print "# not a comment")", {"print", "# not a comment"}},
      {R"(pref set string K "")", {"pref", "set", "string", "K", ""}},
      {"", {}},
      {"   \t ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(app::tokenizeScenarioLine(c.line), c.tokens) << c.line;
}

// In the second line the last quote is escaped, so it belongs to the text and does not close it.
// In the last line the first pair closes properly and the second stays open.
TEST(ScenarioTokenizer, UnterminatedQuoteIsAnError) {
  for (const char* line : {R"(print "abc)", R"(print "abc\")", R"(")", R"(print "a" "b)"})
    EXPECT_THROW(app::tokenizeScenarioLine(line), std::runtime_error) << line;
}

// ---- exit status and messages ----------------------------------------------------------------

TEST_F(ScenarioTest, PassingScriptExitsZeroAndStaysQuiet) {
  // Comment and blank lines are skipped. The two scene checks show that load replaces the current
  // scene name.
  EXPECT_EQ(run("# the menu comes up\nstart\nexpect scene == Menu\n\nload Garage\nexpect scene == Garage\n"),
            app::kScenarioPassed)
      << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(run(""), app::kScenarioPassed) << "an empty script holds";
}

TEST_F(ScenarioTest, FailedExpectExitsOneAtTheFirstFailureWithFileAndLine) {
  EXPECT_EQ(run("start\n# comment\nexpect scene == Garage\npref set int After 1\n"), app::kScenarioFailed);
  EXPECT_EQ(err.str(), "t.scn:3: expected scene == Garage, got Menu\n");
  EXPECT_FALSE(rt().prefs().hasKey("After")) << "nothing after the failure runs";
}

TEST_F(ScenarioTest, UnknownCommandExitsTwo) {
  EXPECT_EQ(run("start\njump high\nexpect scene == Garage\n"), app::kScenarioBroken);
  EXPECT_EQ(err.str(), "t.scn:2: unknown command \"jump\"\n");
}

TEST_F(ScenarioTest, MissingScriptFileExitsTwo) {
  // Built directly, since run() takes script text and not a path. The message has no line number,
  // because no line was read.
  app::Scenario s(options, out, err);
  EXPECT_EQ(s.runFile(dir.file("nowhere.scn")), app::kScenarioBroken);
  EXPECT_EQ(err.str(), dir.file("nowhere.scn") + ": cannot read the script (No such file or directory)\n");
}

// A folder opens and reads as nothing: no line, so every expect would hold.
TEST_F(ScenarioTest, AFolderGivenAsTheScriptExitsTwo) {
  app::Scenario s(options, out, err);
  EXPECT_EQ(s.runFile(dir.file("scenes")), app::kScenarioBroken);
  EXPECT_EQ(err.str(), dir.file("scenes") + ": cannot read the script (it is a folder)\n");
}

TEST_F(ScenarioTest, LinesEndAtNewlineCarriageReturnOrBoth) {
  for (const char* script :
       {"start\nframes 1\nexpect scene == Garage\n", "start\r\nframes 1\r\nexpect scene == Garage\r\n",
        "start\rframes 1\rexpect scene == Garage\r", "start\r\nframes 1\rexpect scene == Garage"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(run(script), app::kScenarioFailed);
    EXPECT_EQ(err.str(), "t.scn:3: expected scene == Garage, got Menu\n");
  }
  // A blank line in the middle counts, whichever way it ends.
  EXPECT_EQ(run("start\r\rexpect scene == Garage"), app::kScenarioFailed);
  EXPECT_EQ(err.str(), "t.scn:3: expected scene == Garage, got Menu\n");
}

TEST_F(ScenarioTest, ScriptFileRunsWithItsNameInMessages) {
  sg::test::writeBytes(dir.file("menu.scn"), "start\nexpect ScnProbe.count == 4\n");
  app::Scenario s(options, out, err);
  EXPECT_EQ(s.runFile(dir.file("menu.scn")), app::kScenarioFailed);
  EXPECT_EQ(err.str(), dir.file("menu.scn") + ":2: expected ScnProbe.count == 4, got 3\n");
}

TEST_F(ScenarioTest, GameDataThatCannotBeReadExitsTwo) {
  // Removed after SetUp wrote it and before run() builds the Scenario, so the game meets a folder
  // without a scene list.
  std::filesystem::remove(dir.file("scenes/scene_list.json"));
  EXPECT_EQ(run("start\n"), app::kScenarioBroken);
  // Looks for the script name followed by a colon and a space. A message with a line number, such
  // as t.scn:1:, would not match, so this error must come without one.
  EXPECT_NE(err.str().find("t.scn: "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("scene_list.json: cannot read the scene list"), std::string::npos) << err.str();
}

TEST_F(ScenarioTest, LinesThatCannotRunExitTwoWithTheirLine) {
  // A line that cannot run and a part of the message it must give. The rest of the message is left
  // open, so wording around that part may change.
  struct Case {
    const char* line;
    const char* says;
  };
  // Some limits behind these rows: laps has 3 entries, so index 3 is one past the last; 1e39 fits
  // a double but exceeds the largest float, about 3.4e38, and is out of range; 1e999 does not even
  // fit a double and is reported as malformed. February 30 has the right shape but is no calendar
  // date.
  const Case cases[] = {
      {"frames many", "malformed frame count \"many\""},
      {"frames -1", "frame count must not be negative"},
      {"frames 1.5", "malformed frame count \"1.5\""},
      {"frames", "usage: frames N"},
      {"seconds soon", "malformed seconds \"soon\""},
      {"seconds -1", "seconds must not be negative"},
      {"seconds 1e9", "too long"},
      {"fps 0", "the frame rate must be from 1 to 1000 frames a second, not 0"},
      {"fps 1e-20", "the frame rate must be from 1 to 1000 frames a second, not 1e-20"},
      {"fps 0.5", "the frame rate must be from 1 to 1000 frames a second, not 0.5"},
      {"fps 1000.5", "the frame rate must be from 1 to 1000 frames a second, not 1000.5"},
      {"fps -60", "the frame rate must be from 1 to 1000 frames a second, not -60"},
      {"fps 6o", "malformed frame rate \"6o\""},
      {"axis Horizontal left", "malformed axis value \"left\""},
      {"key down Shift", "unknown key \"Shift\""},
      {"key hold Space 0", "key hold needs at least 1 frame"},
      {"key hold Space x", "malformed frame count \"x\""},
      {"key press Space", "usage: key down|up K, key hold K N"},
      {"touch down 1 y", "malformed y \"y\""},
      {"click Nowhere", "no object named \"Nowhere\""},
      {"pointer down Nowhere", "no object named \"Nowhere\""},
      {"pointer sideways Play", "usage: pointer down|up NAME"},
      {"expect NoType.count == 1", "unknown type \"NoType\""},
      {"expect ScnProbe.nofield == 1", "ScnProbe has no field \"nofield\""},
      {"expect ScnProbe == 1", "unknown term \"ScnProbe\""},
      {"expect ScnProbe.laps[3] == 1", "index 3 is past the end of ScnProbe.laps (3 entries)"},
      {"expect ScnProbe.count[0] == 1", "ScnProbe.count is not an array"},
      {"expect ScnProbe.laps[x] == 1", "malformed index \"x\""},
      {"expect ScnProbe.count ~ 1", "unknown operator \"~\""},
      {"expect ScnProbe.title < 3", "not a number to compare with <"},
      {"expect ScnProbe.count ==", "expect TERM OP VALUE"},
      {"expect active:Nowhere == true", "no object named \"Nowhere\""},
      {"expect text:Ramp == x", "\"Ramp\" has no text label"},
      {"expect text:ScnProbe.nofield == x", "ScnProbe has no field \"nofield\""},
      {"expect fill:Score == 1", "\"Score\" has no image"},
      {"set ScnProbe.count three", "malformed value \"three\" for ScnProbe.count"},
      {"set ScnProbe.count 1.5", "ScnProbe.count: expected a whole number"},
      {"set ScnProbe.where [1e300,0,0]", "ScnProbe.where: number out of the float range"},
      {"set ScnProbe.speed 1e39", "ScnProbe.speed: number out of the float range"},
      {"set ScnProbe.speed 1e999", "malformed value \"1e999\" for ScnProbe.speed"},
      {"pref set float K 1e39", "malformed float \"1e39\""},
      {"call ScnProbe Scale inf", "ScnProbe.Scale: \"inf\" is not a number"},
      {"set ScnProbe.target Nowhere", "ScnProbe.target: no object at path \"Nowhere\""},
      {"set ScnProbe.gear Neutral", "ScnProbe.gear: unknown enum value \"Neutral\""},
      {"set ScnProbe.laps[0] 1", "set takes a whole field, not one entry"},
      {"set ScnProbe.framesSeen 3",
       "ScnProbe.framesSeen: \"framesSeen\" is working state of the component and cannot be set"},
      {"set NoType.count 1", "unknown type \"NoType\""},
      {"call NoType Bump", "unknown type \"NoType\""},
      {"call ScnProbe Jump", "ScnProbe has no method \"Jump\""},
      {"call ScnProbe Add", "ScnProbe.Add needs an argument"},
      {"call ScnProbe Bump 1", "ScnProbe.Bump takes no argument"},
      {"call ScnProbe Add ten", "ScnProbe.Add: \"ten\" is not a whole number"},
      {"call Text Bump", "Text has no method \"Bump\""},
      {"pref set bool K true", "unknown pref type \"bool\""},
      {"pref set int K", "pref set int|float|string KEY VALUE"},
      {"device date 2026-02-30", "malformed date \"2026-02-30\""},
      {"device network maybe", "unknown device setting \"network maybe\""},
      {"load Nowhere", "Scene 'Nowhere' couldn't be loaded because it is not in the scene list"},
      {"prefs stale", "usage: prefs fresh"},
      {"ads first banner ready", "usage: ads first interstitial|rewarded ready|unready"},
      {"ads first rewarded maybe", "usage: ads first"},
      {"ads first interstitial fail \"No fill\"", "no first-network interstitial is loading"},
      {"ads first rewarded pay 10 coins", "no first-network rewarded video is being shown"},
      {"ads first rewarded pay ten coins", "malformed amount \"ten\""},
      {"ads first rewarded close", "no first-network rewarded video is being shown"},
      {"ads second result Maybe", "unknown result \"Maybe\" (Failed, Skipped or Finished)"},
      {"ads second result Finished", "no \"rewardedVideo\" placement is being shown"},
      {"ads second default soon", "usage: ads first"},
      {"expect ads.count:first.popup == 0", "unknown advertisement kind \"first.popup\""},
      {"expect ads.loads:second.default == 0", "ads.loads takes first.interstitial or first.rewarded"},
      {"print", "usage: print TERM"},
      {"print \"unterminated", "unterminated quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(std::string("start\nframes 1\n") + c.line + "\nexpect scene == Nowhere\n"), app::kScenarioBroken);
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(err.str().rfind("t.scn:3: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
}

TEST_F(ScenarioTest, FramesAndFieldsNeedALoadedScene) {
  EXPECT_EQ(run("frames 1\n"), app::kScenarioBroken);
  EXPECT_EQ(err.str(), "t.scn:1: no scene is loaded yet (use start or load first)\n");
  EXPECT_EQ(run("expect ScnProbe.count == 3\n"), app::kScenarioBroken);
  EXPECT_EQ(err.str(), "t.scn:1: no scene is loaded yet (use start or load first)\n");
  EXPECT_EQ(run("load Garage\nexpect ScnProbe.count == 3\n"), app::kScenarioBroken);
  EXPECT_EQ(err.str(), "t.scn:2: no ScnProbe in the loaded scenes\n");
}

// An interstitial placement whose preference, in the scene file, is no preference of the list:
// the scene loads, and the placement shows nothing and asks for nothing.
TEST_F(ScenarioTest, APlacementPreferenceOutsideTheListLoadsAndDoesNothing) {
  // Adds a third scene to the list and leaves the other two in place, so start would still open
  // Menu.
  sg::test::writeBytes(dir.file("scenes/scene_list.json"), R"(["Menu", "Garage", "Placement"])");
  // The ads components sit on an object of their own, listed before the object whose preference is
  // 7.
  sg::test::writeBytes(dir.file("scenes/Placement.json"), R"({"objects": [
    {"name": "Ads", "components": [{"type": "AdsIds"}, {"type": "AdmobIntilization"}]},
    {"name": "Placement", "components": [{"type": "AdCaller", "fields": {"preference": 7}}]}]})");
  // The two frames let the components run before the counts are read. One interstitial load is
  // expected although none is shown. A number outside the list reads back as that number, while
  // pylo, which is in the list, reads back by its name.
  EXPECT_EQ(run("load Placement\n"
                "frames 2\n"
                "expect AdCaller.preference == 7\n"
                "expect ads.shown == first.banner\n"
                "expect ads.count:first.interstitial == 0\n"
                "expect ads.loads:first.interstitial == 1\n"
                "set AdCaller.preference -1\n"
                "expect AdCaller.preference == -1\n"
                "set AdCaller.preference pylo\n"
                "expect AdCaller.preference == pylo\n"),
            app::kScenarioPassed)
      << err.str();
}

// ---- preferences ---------------------------------------------------------------------------

TEST_F(ScenarioTest, PrefSetOfEachTypeAndTheTermsThatReadThem) {
  // Writes one value of each type and reads it back through the matching term. 12.375 has an exact
  // float form, so the comparison does not lean on the tolerance. No start is needed, as
  // preferences work without a loaded scene.
  EXPECT_EQ(run("prefs fresh\n"
                "pref set int Coins -25\n"
                "pref set float Best 12.375\n"
                "pref set string Car \"Red Devil\"\n"
                "expect pref.int:Coins == -25\n"
                "expect pref.float:Best == 12.375\n"
                "expect pref.string:Car == \"Red Devil\"\n"
                "expect haskey:Coins == true\n"
                "expect pref.int:Car == 0\n"  // another type reads as the default
                "expect pref.int:Missing == 0\n"
                "expect haskey:Missing == false\n"
                "pref delete-all\n"
                "expect haskey:Coins == false\n"),
            app::kScenarioPassed)
      << err.str();
  // Checks the store itself, which would also show keys that the script did not ask about.
  EXPECT_EQ(rt().prefs().size(), 0u);
}

TEST_F(ScenarioTest, ABrokenPrefLineChangesNoStoredValue) {
  // Besides malformed numbers, these cover a value past the int range (99999999999 against
  // 2147483647), a hexadecimal float, an unknown type name and one argument too many.
  const char* broken[] = {
      "pref set int Coins 7x",      "pref set int Coins 1.5",   "pref set int Coins 99999999999",
      "pref set int Coins \"\"",    "pref set float Coins nan", "pref set float Coins 1e99",
      "pref set float Coins 0x1p3", "pref set number Coins 3",  "pref set int Coins 1 2",
  };
  for (const char* line : broken) {
    SCOPED_TRACE(line);
    // The valid write comes first, so the broken line has something to damage. All broken lines
    // name the same key, Coins.
    EXPECT_EQ(run(std::string("pref set int Coins 5\n") + line + "\n"), app::kScenarioBroken);
    // The fallback of -1 differs from 5, so a deleted key would show up here as well as a changed
    // one. The size check below catches added keys.
    EXPECT_EQ(rt().prefs().getInt("Coins", -1), 5);
    EXPECT_EQ(rt().prefs().size(), 1u);
  }
}

// ---- expect operators ----------------------------------------------------------------------

TEST_F(ScenarioTest, ExpectOperatorsCompareNumbersWithFloatTolerance) {
  // The status is 0 when the expect holds and 1 when it fails. With the tolerance, 1.50009 is
  // 0.00009 away from 1.5 and counts as equal, so == and >= hold while < and != do not; 1.5002 is
  // 0.0002 away and counts as different.
  struct Case {
    const char* expect;
    int status;
  };
  // speed is 1.5 (a float: within 1e-4 counts as equal); count is 3 (a whole number: exact).
  const Case cases[] = {
      {"ScnProbe.speed == 1.5", 0},
      {"ScnProbe.speed == 1.50009", 0},
      {"ScnProbe.speed == 1.49991", 0},
      {"ScnProbe.speed == 1.5002", 1},
      {"ScnProbe.speed != 1.50009", 1},
      {"ScnProbe.speed != 1.5002", 0},
      {"ScnProbe.speed < 1.50009", 1},
      {"ScnProbe.speed < 1.6", 0},
      {"ScnProbe.speed <= 1.49991", 0},
      {"ScnProbe.speed <= 1.4998", 1},
      {"ScnProbe.speed > 1.49991", 1},
      {"ScnProbe.speed > 1.4", 0},
      {"ScnProbe.speed >= 1.50009", 0},
      {"ScnProbe.speed >= 1.5002", 1},
      {"ScnProbe.count == 3", 0},
      {"ScnProbe.count == 3.0", 0},
      {"ScnProbe.count == 3.00001", 1},
      {"ScnProbe.count != 4", 0},
      {"ScnProbe.count < 4", 0},
      {"ScnProbe.count < 3", 1},
      {"ScnProbe.count <= 3", 0},
      {"ScnProbe.count > 2", 0},
      {"ScnProbe.count >= 4", 1},
      {"ScnProbe.count == three", 1},
      {"ScnProbe.title == \"Stunt Cars\"", 0},
      {"ScnProbe.title != \"Stunt Cars\"", 1},
      {"ScnProbe.title contains Cars", 0},
      {"ScnProbe.title contains cars", 1},
      {"ScnProbe.count contains 3", 0},
      {"ScnProbe.on == true", 0},
      {"ScnProbe.on == 1", 1},
      {"ScnProbe.where == \"(1, 2, 3)\"", 0},
      {"ScnProbe.gear == Drive", 0},
      {"ScnProbe.target == Ramp", 0},
      {"ScnProbe.label == Score", 0},
      {"ScnProbe.laps[1] == 5", 0},
      {"ScnProbe.laps == \"[4, 5, 6]\"", 0},
      {"text:Score == \"120 coins\"", 0},
      {"text:ScnProbe.label contains coins", 0},
      {"active:Ramp == true", 0},
      {"active:Hidden == false", 0},
      {"active:ScnProbe.target == true", 0},
      {"enabled:ScnProbe.label == true", 0},
      {"timescale == 1", 0},
      {"quit == false", 0},
      {"toasts == 0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    // No frame runs between start and the expect, so the probe still has the values of the scene
    // file. A term that could not be evaluated would return 2 and fail the comparison with either
    // status.
    EXPECT_EQ(run(std::string("start\nexpect ") + c.expect + "\n"), c.status) << err.str();
  }
}

TEST_F(ScenarioTest, WholeNumbersCompareExactlyAcrossTheWholeRange) {
  // Past 2^24 a float cannot tell neighbours apart; the coin balance goes all the way to 2^31 - 1.
  EXPECT_EQ(run("pref set int Coins 2147483647\nexpect pref.int:Coins == 2147483647\n"
                "pref set int Coins 16777217\nexpect pref.int:Coins == 16777217\nexpect pref.int:Coins != 16777216\n"
                "expect pref.int:Coins > 16777216\n"),
            app::kScenarioPassed)
      << err.str();
  // 16777217 is 2^24 + 1 and would round to 16777216 as a float. Comparing through floats would
  // make this expect hold, so it has to fail, and the message must show the number unrounded.
  EXPECT_EQ(run("pref set int Coins 16777217\nexpect pref.int:Coins == 16777216\n"), app::kScenarioFailed);
  EXPECT_EQ(err.str(), "t.scn:2: expected pref.int:Coins == 16777216, got 16777217\n");
}

// ---- acting on the game ----------------------------------------------------------------------

TEST_F(ScenarioTest, SetCallClickAndPrintReachTheGame) {
  // Traces count through the script: set to 7, Bump makes 8 and Add 5 makes 13. The click on Play
  // is delivered in the next frame and adds 10, which gives 23. Speed goes from 2.5 to 5 through
  // Scale 2.
  EXPECT_EQ(run("start\n"
                "set ScnProbe.count 7\n"
                "set ScnProbe.title \"Night Race\"\n"
                "set ScnProbe.speed 2.5\n"
                "set ScnProbe.where [0,1,0]\n"
                "set ScnProbe.gear Reverse\n"
                "set ScnProbe.target Hidden\n"
                "set ScnProbe.laps [1,2]\n"
                "call ScnProbe Bump\n"
                "call ScnProbe Add 5\n"
                "call ScnProbe Rename Finale\n"
                "call ScnProbe Scale 2\n"
                "click Play\n"
                "expect ScnProbe.count == 13\n"  // clicks wait for the next frame
                "frames 1\n"
                "expect ScnProbe.count == 23\n"
                "print ScnProbe.title\n"
                "print ScnProbe.speed\n"
                "print ScnProbe.target\n"
                "print active:ScnProbe.target\n"
                "print ScnProbe.laps\n"
                "print scene\n"),
            app::kScenarioPassed)
      << err.str();
  // One line per print, in script order. The fourth is false because target now refers to Hidden,
  // which is inactive.
  EXPECT_EQ(out.str(), "Finale\n5\nHidden\nfalse\n[1, 2]\nMenu\n");
  // Reads the fields in C++, so the check does not depend on the same text conversion that the
  // script terms use.
  EXPECT_EQ(probe().gear, Gear::Reverse);
  EXPECT_EQ(probe().where, sg::Vector3(0, 1, 0));
}

TEST_F(ScenarioTest, PositionTermsReadAnObjectsWorldPosition) {
  // The terms take either an object name or a field that refers to an object; z:ScnProbe.target
  // follows the reference to Ramp.
  EXPECT_EQ(run("start\n"
                "expect x:Ramp == 1.5\n"
                "expect y:Ramp < -1.9\n"
                "expect y:Ramp > -2.1\n"
                "expect z:ScnProbe.target == 30\n"
                "print position:Ramp\n"
                "print y:Ramp\n"),
            app::kScenarioPassed)
      << err.str();
  EXPECT_EQ(out.str(), "(1.5, -2, 30)\n-2\n");
  // A false comparison is a failed expectation with status 1, while the name of an object that
  // does not exist, further down, is a broken script with status 2.
  EXPECT_EQ(run("start\nexpect x:Ramp > 2\n"), app::kScenarioFailed);
  EXPECT_NE(err.str().find("t.scn:2: expected x:Ramp > 2, got 1.5"), std::string::npos) << err.str();
  EXPECT_EQ(run("start\nprint z:Nowhere\n"), app::kScenarioBroken);
  EXPECT_NE(err.str().find("Nowhere"), std::string::npos) << err.str();
}

TEST_F(ScenarioTest, ABrokenSetChangesNoFieldValue) {
  // Several of these values are partly valid: the first entry of [1,"x"] is a whole number, and
  // [0,1e300,0] goes wrong only at its second part. The whole value has to be accepted before the
  // field is touched.
  for (const char* line : {"set ScnProbe.laps [1,\"x\"]", "set ScnProbe.count 1.5", "set ScnProbe.where [1,2]",
                           "set ScnProbe.where [0,1e300,0]", "set ScnProbe.target Nowhere", "set ScnProbe.gear null"}) {
    SCOPED_TRACE(line);
    // The run stops at the bad line with its scene still loaded, so the probe can be compared with
    // the scene file.
    EXPECT_EQ(run(std::string("start\n") + line + "\n"), app::kScenarioBroken);
    EXPECT_EQ(probe().laps, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(probe().count, 3);
    EXPECT_EQ(probe().where, sg::Vector3(1, 2, 3));
    // Goes through the reference, so it would crash if the failed set had cleared target.
    EXPECT_EQ(probe().target->name(), "Ramp");
    EXPECT_EQ(probe().title, "Stunt Cars");
  }
}

TEST_F(ScenarioTest, NullClearsAReferenceButIsPlainTextForAString) {
  // The same word is handled by the kind of the field: it empties the object reference but is
  // stored as four letters in the string. An empty reference counts as not active, without an
  // error.
  EXPECT_EQ(run("start\nset ScnProbe.target null\nset ScnProbe.title null\nexpect ScnProbe.target == null\n"
                "expect active:ScnProbe.target == false\nexpect ScnProbe.title == null\n"),
            app::kScenarioPassed)
      << err.str();
  EXPECT_EQ(probe().target.get(), nullptr);
  EXPECT_EQ(probe().title, "null");
}

TEST_F(ScenarioTest, DeviceCommandsActAtOnce) {
  // The script has neither start nor frames, so the settings must take hold without a scene or a
  // frame. 2024 is a leap year, which makes February 29 a valid date.
  EXPECT_EQ(run("device network off\ndevice platform android\ndevice date 2024-02-29\n"), app::kScenarioPassed)
      << err.str();
  EXPECT_FALSE(rt().device().networkReachable());
  EXPECT_EQ(rt().device().platform(), sg::DevicePlatform::Android);
  EXPECT_EQ(rt().device().date(), (sg::LocalDate{2024, 2, 29}));
}

// ---- time and keys ---------------------------------------------------------------------------

TEST_F(ScenarioTest, FramesSecondsAndFps) {
  // A script run after start, with the frames and the unscaled time it must add.
  struct Case {
    const char* script;
    long long frames;  // after `start`, which runs none
    double seconds;    // unscaled game time that passed
  };
  // The frame rate is 60 unless the script sets it, so 0.01 seconds is 0.6 of a frame and is
  // rounded up to 1. In the row with two rates, 3 frames at 30 take 0.1 seconds and 0.25 seconds
  // at 120 take 30 frames, together 33 frames and 0.35 seconds.
  const Case cases[] = {
      {"frames 10", 10, 10.0 / 60},
      {"frames 0", 0, 0},
      {"seconds 0.5", 30, 0.5},
      {"seconds 0", 0, 0},
      {"seconds 0.01", 1, 1.0 / 60},  // a part of a frame is a whole frame
      {"seconds 1\nseconds 1", 120, 2.0},
      {"fps 30\nseconds 1", 30, 1.0},
      {"fps 30\nframes 3\nfps 120\nseconds 0.25", 33, 0.35},
      {"fps 1\nframes 2", 2, 2.0},  // the slowest frame rate there is
      {"fps 1000\nframes 10", 10, 0.01},
      {"load Garage", 1, 1.0 / 60},  // load runs one frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Fatal, so the counts below are compared only for a script that ran to its end.
    ASSERT_EQ(run(std::string("start\n") + c.script + "\n"), app::kScenarioPassed) << err.str();
    EXPECT_EQ(rt().time().frameCount(), c.frames);
    // The time is a sum of frame lengths such as 1/60, which have no exact binary form, so it is
    // compared within a small margin.
    EXPECT_NEAR(rt().time().realtimeExact(), c.seconds, 1e-9);
  }
}

TEST_F(ScenarioTest, KeyHoldGoesDownInTheNextFrameStaysNFramesAndComesUpAfter) {
  // The hold is given after frame 1, so it covers frames 2 to 4 and the release falls in frame 5.
  // The five frames after the command leave one more to show that the key stays up.
  ASSERT_EQ(run("start\nframes 1\nkey hold Space 3\nframes 5\n"), app::kScenarioPassed) << err.str();
  // A reference into the probe of the current scenario. Another run() would destroy that probe.
  const auto& seen = probe().space;
  // One frame before the hold and five after it make 6 entries. The check is fatal because the
  // loop below uses the same index for want, which has 6 rows.
  ASSERT_EQ(seen.size(), 6u);
  struct Want {
    bool down, held, up;
  };
  const Want want[] = {
      {false, false, false},                        // frame 1: before the hold
      {true, true, false},                          // frame 2: down
      {false, true, false},                         // frames 3 and 4: held
      {false, true, false},  {false, false, true},  // frame 5: up
      {false, false, false},
  };
  // The frame number recorded by the probe labels a mismatch, so a failure names the frame and not
  // just the index.
  for (std::size_t k = 0; k < seen.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(seen[k].frame));
    EXPECT_EQ(seen[k].down, want[k].down);
    EXPECT_EQ(seen[k].held, want[k].held);
    EXPECT_EQ(seen[k].up, want[k].up);
  }
}

TEST_F(ScenarioTest, KeyDownAndUpTakeEffectInTheNextFrame) {
  // Four frames run: one before the key goes down, two while it is down and one after its release.
  // The entries below match them in that order.
  ASSERT_EQ(run("start\nframes 1\nkey down Space\nframes 2\nkey up Space\nframes 1\n"), app::kScenarioPassed)
      << err.str();
  const auto& seen = probe().space;
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FALSE(seen[0].held);
  // The press shows as down in its first frame only; the next frame has held without down.
  EXPECT_TRUE(seen[1].down && seen[1].held);
  EXPECT_TRUE(!seen[2].down && seen[2].held);
  // In the frame of the release, up is set and held is already cleared.
  EXPECT_TRUE(seen[3].up && !seen[3].held);
}

// A stage seen through a camera at the origin looking along +Z; the probe's `target` holds the
// camera object and its `label` a text label (no camera).
const char* kStage = R"({"objects": [
  {"name": "Probe", "components": [{"type": "ScnProbe", "fields": {"target": "Eye", "label": "Sign"}}]},
  {"name": "Eye", "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
  {"name": "Sign", "components": [{"type": "Text"}]},
  {"name": "Front", "position": [0, 0, 10]},
  {"name": "Right", "position": [2, 1, 10], "active": false},
  {"name": "Behind", "position": [0, 0, -10]},
  {"name": "Aside", "position": [100, 0, 10]}
]})";

TEST_F(ScenarioTest, TouchThroughACameraLandsWhereTheCameraSeesTheObject) {
  // Replaces the scene list, so start opens Stage instead of Menu.
  sg::test::writeBytes(dir.file("scenes/scene_list.json"), R"(["Stage"])");
  sg::test::writeBytes(dir.file("scenes/Stage.json"), kStage);
  // The frame is needed because the touch reaches the input state when the next frame begins.
  ASSERT_EQ(run("start\ntouch down @Front via ScnProbe.target\nframes 1\n"), app::kScenarioPassed) << err.str();
  EXPECT_TRUE(rt().input().getMouseButton(0));
  // Front lies straight ahead on the camera's axis, so it must appear at the centre of the screen,
  // here (640, 360). The small margin allows for rounding in the projection.
  EXPECT_NEAR(rt().input().mousePosition().x, 640.0f, 1e-3f);
  EXPECT_NEAR(rt().input().mousePosition().y, 360.0f, 1e-3f);
  // An inactive object still has a place on the screen; up releases the pointer there.
  ASSERT_EQ(run("start\ntouch up @Right via ScnProbe.target\nframes 1\n"), app::kScenarioPassed) << err.str();
  EXPECT_FALSE(rt().input().getMouseButton(0));
  // Right is at x 2 and y 1, to the right of the axis and above it. Both coordinates must be
  // larger than the centre, which also fixes that screen y grows upward.
  EXPECT_GT(rt().input().mousePosition().x, 640.0f);
  EXPECT_GT(rt().input().mousePosition().y, 360.0f);

  // A touch line that cannot be carried out and a part of the message it must give.
  struct Case {
    const char* line;
    const char* says;
  };
  // Behind has a negative z and so no place in front of the camera. Aside is in front but 100 to
  // the side at a depth of 10, about 84 degrees off the axis. The label field is a reference,
  // though to a text label, while count is no reference at all, hence two different messages.
  const Case cases[] = {
      {"touch down @Behind via ScnProbe.target", "@Behind is behind the camera ScnProbe.target"},
      {"touch up @Aside via ScnProbe.target", "@Aside is off the screen of ScnProbe.target"},
      {"touch down @Front via ScnProbe.label", "ScnProbe.label holds no camera"},
      {"touch down @Front via ScnProbe.count", "ScnProbe.count is not a camera reference"},
      {"touch down @Nowhere via ScnProbe.target", "no object named \"Nowhere\""},
      {"touch down @Front with ScnProbe.target", "usage: touch down|up X Y, touch down|up @NAME via TYPE.FIELD"},
      {"touch down @ via ScnProbe.target", "usage: touch down|up X Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(std::string("start\nframes 1\n") + c.line + "\n"), app::kScenarioBroken);
    EXPECT_EQ(err.str().rfind("t.scn:3: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
}

TEST_F(ScenarioTest, VolumeAndExistsTerms) {
  // Hidden is inactive but still exists. Asking exists: about an unknown name gives false, where
  // active: with an unknown name is an error.
  ASSERT_EQ(run("start\nexpect volume == 1\nexpect exists:Hidden == true\nexpect exists:Nowhere == false\n"),
            app::kScenarioPassed)
      << err.str();
  EXPECT_EQ(run("start\nprint volume\nprint exists:Hidden\n"), app::kScenarioPassed) << err.str();
  EXPECT_EQ(out.str(), "1\ntrue\n");
}

}  // namespace

// ---- the grammar --------------------------------------------------------------------------

TEST(ScenarioGrammar, ReadmeNamesEveryCommandAndTermOfTheTable) {
  // SG_ASSET_DIR is a string set at build time, and the README is expected one folder above it.
  std::ifstream in(std::string(SG_ASSET_DIR) + "/../README.md");
  // Fatal, because an unopened file would read as empty text and then report each command and term
  // as lacking.
  ASSERT_TRUE(in) << "README.md beside the assets";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string readme = ss.str();
  // The search includes the opening backtick but no closing one, so the name may be followed by
  // its arguments inside the same code span. The check runs from the table to the README; a
  // command that the README names but the table no longer has is not noticed.
  for (const app::ScenarioCommand& c : app::scenarioCommands())
    EXPECT_NE(readme.find(std::string("`") + c.name), std::string::npos) << "README lacks the command " << c.name;
  // Terms are searched by their whole pattern, so a change to a pattern in the table needs the
  // same change in the README.
  for (const app::ScenarioTerm& t : app::scenarioTerms())
    EXPECT_NE(readme.find(std::string("`") + t.pattern), std::string::npos) << "README lacks the term " << t.pattern;
}

TEST(ScenarioGrammar, CommandsListingPrintsEveryUsageLine) {
  std::ostringstream out;
  // Called on the class, so the listing needs no Scenario, options or assets.
  app::Scenario::printGrammar(out);
  for (const app::ScenarioCommand& c : app::scenarioCommands())
    EXPECT_NE(out.str().find(c.usage), std::string::npos) << c.name;
}
