/*
 * Checks how widget events, keyboard keys and a joystick axis become the driving targets and axes
 * of InputController, and how its listeners on the widget notifications come and go. A test loads
 * a level through InputFixture, queues input, runs a frame and reads the controller's fields. The
 * last tests use a bare scene to exercise the notification class without a controller. buttonDown
 * and buttonUp are static, so a listener left by one test could reach the next.
 */
#include "stunt/input_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "progress/prefs_keys.h"
#include "stunt/ingame_ui_control.h"

namespace {

// The test rows press widgets by these exact names, including the odd capital in "backWard". Both
// "Left" and "left" exist so that the wrong-case row presses a real widget: its zero result then
// comes from the name comparison, not from a missing object.
const std::vector<std::string> kWidgets = {"Right",   "Left",  "Forward", "backWard", "Brake",
                                           "Booster", "Wings", "Exit",    "left"};

// A drive level with the driver input, both control groups (both active as built), every
// control widget and a HUD whose tank the test fills by hand.
struct InputFixture : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  InputController* in = nullptr;
  Zor_IngameUiControl* hud = nullptr;
  sg::GameObject* joyGroup = nullptr;
  sg::GameObject* buttonGroup = nullptr;

  void SetUp() override {
    rt.log().setEcho(false);
    // Splash must stay first: the Exit test and the loadScene(0) call both rely on index 0 being
    // this empty scene.
    rt.scenes().setSceneList({"Splash", "Level1"});
    rt.scenes().registerScene("Splash", [](sg::Scene&) {});
    rt.scenes().registerScene("Level1", [this](sg::Scene& s) {
      joyGroup = s.createObject("JoyStickGroup");
      buttonGroup = s.createObject("ButtonGroup");
      for (const auto& name : kWidgets) s.createObject(name, buttonGroup)->addComponent<OnpointerDown>();
      // The HUD's own hooks stay off: only its tank matters here.
      sg::GameObject* hudObject = s.createObject("HUD");
      hud = hudObject->addComponent<Zor_IngameUiControl>();
      hud->setEnabled(false);
      in = s.createObject("Input")->addComponent<InputController>();
      in->JoyStick_mode = joyGroup;
      in->Button_mode = buttonGroup;
    });
  }

  // Stores the mode before the scene is built, because the controller reads it on activation. An
  // empty optional writes nothing, which exercises the default. The closing frame lets the tests
  // start from a controller that has already run once.
  void load(std::optional<int> selectionMode) {
    if (selectionMode) rt.prefs().setInt(keys::kSelectionMode, *selectionMode);
    ASSERT_TRUE(rt.scenes().loadNow("Level1"));
    // Set by hand because the HUD component is disabled. The booster tests then steer the
    // controller through this object's nitrousEnergy.
    Zor_IngameUiControl::Static = hud;
    rt.frame();
  }

  void down(const std::string& widget) {
    rt.queuePointerDown(widget);
    rt.frame();
  }
  void up(const std::string& widget) {
    rt.queuePointerUp(widget);
    rt.frame();
  }
};

TEST_F(InputFixture, PublishesItselfAndNeutralAxesFromTheFirstFrame) {
  load(std::nullopt);
  EXPECT_EQ(InputController::Static.get(), in);
  EXPECT_EQ(in->HorizontalAxis, 0.0f);
  EXPECT_EQ(in->VerticalAxis, 1.0f);
}

struct SchemeCase {
  std::optional<int> selectionMode;
  bool joyActive;
  bool buttonsActive;
  bool joystickMode;
};

class SchemeTest : public InputFixture, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeTest, SelectionModeChoosesTheControlGroups) {
  const SchemeCase& c = GetParam();
  load(c.selectionMode);
  EXPECT_EQ(joyGroup->activeSelf(), c.joyActive);
  EXPECT_EQ(buttonGroup->activeSelf(), c.buttonsActive);
  EXPECT_EQ(in->joyStickMode(), c.joystickMode);
}

// Mode 1 shows only the joystick group and mode 2, also the default, only the buttons. For 0 and 3
// neither group is switched, so both stay active as built, and the joystick flag stays false.
INSTANTIATE_TEST_SUITE_P(Modes, SchemeTest,
                         ::testing::Values(SchemeCase{1, true, false, true},              // joystick
                                           SchemeCase{2, false, true, false},             // buttons
                                           SchemeCase{std::nullopt, false, true, false},  // default 2
                                           SchemeCase{3, true, true, false},              // as designed
                                           SchemeCase{0, true, true, false}));            // as designed

// No frame runs between storing the new mode and the checks, so both groups and the flag have to
// be updated inside setActive.
TEST_F(InputFixture, SchemeIsReadAgainOnEveryActivation) {
  load(2);
  rt.prefs().setInt(keys::kSelectionMode, 1);
  in->gameObject().setActive(false);
  in->gameObject().setActive(true);
  EXPECT_TRUE(joyGroup->activeSelf());
  EXPECT_FALSE(buttonGroup->activeSelf());
  EXPECT_TRUE(in->joyStickMode());
}

// Buttons scheme: a sequence of widget events, one per frame, and what it leaves.
struct WidgetCase {
  // Becomes part of the test name through the generator below, so labels must be unique within the
  // table and use only letters, digits and underscores.
  const char* label;
  std::vector<std::pair<bool, std::string>> events;  // (down?, widget)
  float horizontal;
  float vertical;
  bool brakes;
  bool wings;
};

class WidgetTest : public InputFixture, public ::testing::WithParamInterface<WidgetCase> {};

TEST_P(WidgetTest, WidgetTable) {
  const WidgetCase& c = GetParam();
  load(2);
  for (const auto& [isDown, widget] : c.events) isDown ? down(widget) : up(widget);
  EXPECT_EQ(in->TargetHorizontal, c.horizontal);
  EXPECT_EQ(in->HorizontalAxis, c.horizontal);
  EXPECT_EQ(in->TargetVerical, c.vertical);
  EXPECT_EQ(in->isBrakesOn, c.brakes);
  // The axis depends on the brake flag alone, not on the target: BackWardDown leaves a target of
  // -1 but brakes off, so the axis is 1, while BrakeDown gives -1.
  EXPECT_EQ(in->VerticalAxis, c.brakes ? -1.0f : 1.0f);
  EXPECT_EQ(in->isWingsActive, c.wings);
  EXPECT_FALSE(in->isbooster);
}

// Every row starts from targets 0, 0 on a newly built level. In LeftDownRightUp the horizontal
// target goes from 0 to -1 on the press and back to 0 on the release, although the released button
// was never down.
INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetTest,
    ::testing::Values(WidgetCase{"RightDown", {{true, "Right"}}, 1, 0, false, false},
                      WidgetCase{"RightDownUp", {{true, "Right"}, {false, "Right"}}, 0, 0, false, false},
                      WidgetCase{"LeftDown", {{true, "Left"}}, -1, 0, false, false},
                      // The last event wins: no bookkeeping per button.
                      WidgetCase{"LeftDownRightUp", {{true, "Left"}, {false, "Right"}}, 0, 0, false, false},
                      WidgetCase{"ForwardDown", {{true, "Forward"}}, 0, 1, false, false},
                      WidgetCase{"ForwardDownUp", {{true, "Forward"}, {false, "Forward"}}, 0, 0, false, false},
                      WidgetCase{"BackWardDown", {{true, "backWard"}}, 0, -1, false, false},
                      WidgetCase{"BackWardDownUp", {{true, "backWard"}, {false, "backWard"}}, 0, 0, false, false},
                      WidgetCase{"BrakeDown", {{true, "Brake"}}, 0, -1, true, false},
                      // Letting go of the brake leaves the vertical target where the brake put it.
                      WidgetCase{"BrakeDownUp", {{true, "Brake"}, {false, "Brake"}}, 0, -1, false, false},
                      WidgetCase{"WingsDown", {{true, "Wings"}}, 0, 0, false, true},
                      WidgetCase{"WingsDownUp", {{true, "Wings"}, {false, "Wings"}}, 0, 0, false, false},
                      // Names match exactly: "left" is not "Left".
                      WidgetCase{"WrongCase", {{true, "left"}}, 0, 0, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

struct BoosterCase {
  float energy;
  bool accepted;
};

class BoosterTest : public InputFixture, public ::testing::WithParamInterface<BoosterCase> {};

// The tank is set before the press because the energy is checked when the button goes down. An
// accepted press then stays accepted through a frame with an empty tank, and after the release the
// flag is false in every row.
TEST_P(BoosterTest, PressNeedsMoreThanATenthOfTwo) {
  load(2);
  hud->nitrousEnergy = GetParam().energy;
  down("Booster");
  EXPECT_EQ(in->isbooster, GetParam().accepted);
  // An empty tank does not clear the request; only the release does.
  hud->nitrousEnergy = 0.0f;
  rt.frame();
  EXPECT_EQ(in->isbooster, GetParam().accepted);
  up("Booster");
  EXPECT_FALSE(in->isbooster);
}

// The limit is a tenth of 2, which is 0.2, and it is strict: 0.2 itself is refused and 0.21 is
// accepted.
INSTANTIATE_TEST_SUITE_P(Energy, BoosterTest,
                         ::testing::Values(BoosterCase{0.0f, false}, BoosterCase{0.2f, false}, BoosterCase{0.21f, true},
                                           BoosterCase{1.0f, true}));

TEST_F(InputFixture, RefusedBoosterPressDoesNotComeBackWhenTheTankRefills) {
  load(2);
  hud->nitrousEnergy = 0.15f;
  down("Booster");
  hud->nitrousEnergy = 1.0f;
  rt.frames(3);
  EXPECT_FALSE(in->isbooster) << "the player has to press again";
}

// Keys going down or up in one frame, and the targets they leave (starting from 0, 0).
struct KeyCase {
  const char* label;
  std::vector<sg::Key> downs;
  std::vector<sg::Key> ups;
  float horizontal;
  float vertical;
};

class KeyTest : public InputFixture, public ::testing::WithParamInterface<KeyCase> {};

// All events of a row are queued before a single frame, so what counts is the order in which the
// controller checks its rules, not the order of the queue calls.
TEST_P(KeyTest, KeyboardRulesInOrder) {
  const KeyCase& c = GetParam();
  load(2);
  for (sg::Key k : c.downs) rt.input().queueKeyDown(k);
  for (sg::Key k : c.ups) rt.input().queueKeyUp(k);
  rt.frame();
  EXPECT_EQ(in->TargetHorizontal, c.horizontal);
  EXPECT_EQ(in->HorizontalAxis, c.horizontal);
  EXPECT_EQ(in->TargetVerical, c.vertical);
}

using K = sg::Key;
// The mixed rows fix the order of the checks: the press and then the release of Left come before
// the press of Right. So RightDownLeftUp ends at 1, as the release writes 0 first, while
// LeftDownRightUp ends at 0 because the release of Right comes after the press of Left. A release
// counts even when that key was never down.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         ::testing::Values(KeyCase{"LeftArrow", {K::Left}, {}, -1, 0}, KeyCase{"A", {K::A}, {}, -1, 0},
                                           KeyCase{"RightArrow", {K::Right}, {}, 1, 0}, KeyCase{"D", {K::D}, {}, 1, 0},
                                           KeyCase{"UpArrow", {K::Up}, {}, 0, 1}, KeyCase{"W", {K::W}, {}, 0, 1},
                                           KeyCase{"DownArrow", {K::Down}, {}, 0, -1}, KeyCase{"S", {K::S}, {}, 0, -1},
                                           // Later rules win within a frame.
                                           KeyCase{"LeftAndRightArrows", {K::Left, K::Right}, {}, 1, 0},
                                           KeyCase{"RightDownLeftUp", {K::Right}, {K::Left}, 1, 0},
                                           KeyCase{"LeftDownRightUp", {K::Left}, {K::Right}, 0, 0},
                                           KeyCase{"LeftDownAndUp", {K::Left}, {K::Left}, 0, 0},
                                           KeyCase{"UpAndDown", {K::Up, K::Down}, {}, 0, -1},
                                           KeyCase{"DownAndWUp", {K::S}, {K::W}, 0, -1},
                                           KeyCase{"OtherKey", {K::Space}, {}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(InputFixture, KeyReleaseClearsTheTarget) {
  load(2);
  rt.input().queueKeyDown(sg::Key::A);
  rt.frame();
  rt.frame();
  EXPECT_EQ(in->HorizontalAxis, -1.0f) << "held keys keep the target";
  rt.input().queueKeyUp(sg::Key::A);
  rt.frame();
  EXPECT_EQ(in->HorizontalAxis, 0.0f);
}

struct JoystickCase {
  float axis;
  float horizontal;
};

class JoystickModeTest : public InputFixture, public ::testing::WithParamInterface<JoystickCase> {};

// The Left widget and the D key pull in opposite directions, and at least one of them disagrees
// with each expected value. The rows can pass together only if the axis has the last word.
TEST_P(JoystickModeTest, AxisBecomesDigitalAndOverridesButtonsAndKeys) {
  load(1);
  rt.input().setAxis("Horizontal", GetParam().axis);
  rt.queuePointerDown("Left");
  rt.input().queueKeyDown(sg::Key::D);
  rt.frame();
  EXPECT_EQ(in->TargetHorizontal, GetParam().horizontal);
  EXPECT_EQ(in->HorizontalAxis, GetParam().horizontal);
}

// There is no dead zone: the sign alone decides, so 0.01 already gives 1, -0.01 gives -1, and
// exactly 0 gives 0.
INSTANTIATE_TEST_SUITE_P(Axis, JoystickModeTest,
                         ::testing::Values(JoystickCase{0.01f, 1.0f}, JoystickCase{1.0f, 1.0f},
                                           JoystickCase{-0.01f, -1.0f}, JoystickCase{0.0f, 0.0f}));

TEST_F(InputFixture, ButtonsSchemeIgnoresTheJoystickAxis) {
  load(2);
  rt.input().setAxis("Horizontal", 0.8f);
  rt.frame();
  EXPECT_EQ(in->HorizontalAxis, 0.0f);
}

TEST_F(InputFixture, ExitLoadsTheFirstSceneOfTheList) {
  load(2);
  down("Exit");
  EXPECT_EQ(rt.scenes().activeSceneName(), "Splash");
}

TEST_F(InputFixture, ListenersFollowActivationAndLeaveWithTheLevel) {
  load(2);
  EXPECT_TRUE(OnpointerDown::buttonDown.hasListeners());
  EXPECT_TRUE(OnpointerDown::buttonUp.hasListeners());
  in->gameObject().setActive(false);
  EXPECT_FALSE(OnpointerDown::buttonDown.hasListeners());
  EXPECT_FALSE(OnpointerDown::buttonUp.hasListeners());
  down("Right");
  EXPECT_EQ(in->TargetHorizontal, 0.0f) << "an inactive input hears nothing";
  in->gameObject().setActive(true);
  // An entry left over from the first activation would make this 2, and a press would be handled
  // twice.
  EXPECT_EQ(OnpointerDown::buttonDown.listenerCount(), 1u) << "one listener per activation";
  down("Right");
  EXPECT_EQ(in->TargetHorizontal, 1.0f);
  rt.scenes().loadScene(0);
  rt.frame();
  EXPECT_FALSE(OnpointerDown::buttonDown.hasListeners());
  EXPECT_FALSE(OnpointerDown::buttonUp.hasListeners());
}

// ---- the notification itself ----------------------------------------------------------------

class Listening : public sg::Component {};

struct NotificationFixture : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  OnpointerDown::Notification note;
  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("Empty", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Empty"));
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }
};

// Each callback is tied to an owner component. Removing by owner silences a and keeps b, and
// destroying b's object ends its listening without any remove call. The first expected vector also
// fixes that listeners are called in the order they were added.
TEST_F(NotificationFixture, RaisesToLiveListenersWithTheSender) {
  std::vector<std::string> heard;
  auto* a = scene().createObject("A")->addComponent<Listening>();
  auto* b = scene().createObject("B")->addComponent<Listening>();
  note.add(*a, [&](const std::string& s) { heard.push_back("a:" + s); });
  note.add(*b, [&](const std::string& s) { heard.push_back("b:" + s); });
  note.raise("Left");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:Left", "b:Left"}));

  heard.clear();
  note.remove(*a);
  note.raise("Right");
  EXPECT_EQ(heard, (std::vector<std::string>{"b:Right"}));

  heard.clear();
  scene().destroyNow(b->gameObject());
  EXPECT_FALSE(note.hasListeners()) << "a gone owner is no listener";
  note.raise("Right");
  EXPECT_TRUE(heard.empty());
}

// The callback takes out its own entry while raise() is still working through the listeners, which
// must not upset that pass. The second raise finds nobody, so the count stays 1.
TEST_F(NotificationFixture, ListenerMayRemoveItselfWhileRaised) {
  int calls = 0;
  auto* a = scene().createObject("A")->addComponent<Listening>();
  note.add(*a, [&](const std::string&) {
    ++calls;
    note.remove(*a);
  });
  note.raise("X");
  note.raise("X");
  EXPECT_EQ(calls, 1);
}

TEST_F(NotificationFixture, WidgetReportsItsObjectName) {
  std::vector<std::string> downs;
  std::vector<std::string> ups;
  auto* owner = scene().createObject("Owner")->addComponent<Listening>();
  OnpointerDown::buttonDown.add(*owner, [&](const std::string& s) { downs.push_back(s); });
  OnpointerDown::buttonUp.add(*owner, [&](const std::string& s) { ups.push_back(s); });
  scene().createObject("Booster")->addComponent<OnpointerDown>();
  rt.queuePointerDown("Booster");
  rt.queuePointerUp("Booster");
  rt.frame();
  // The callbacks refer to local vectors and the notifications are static, so both entries must go
  // before this function returns.
  OnpointerDown::buttonDown.remove(*owner);
  OnpointerDown::buttonUp.remove(*owner);
  EXPECT_EQ(downs, (std::vector<std::string>{"Booster"}));
  EXPECT_EQ(ups, (std::vector<std::string>{"Booster"}));
}

}  // namespace
