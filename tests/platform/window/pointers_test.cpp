// The window's pointers: the mouse and every finger press, hold and release the widget each went
// down on, so a phone's thumbs hold a pedal and steer with the joystick at the same time.
#include "platform/window/pointers.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/joystick/joystick.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace {

// A pedal: held while a pointer is down on it.
class Pedal : public sg::Component {
 public:
  void onPointerDown(const sg::PointerEvent&) override { held_ = true; }
  void onPointerUp(const sg::PointerEvent&) override { held_ = false; }
  bool held() const { return held_; }

 private:
  bool held_ = false;
};
SG_COMPONENT(Pedal) {}

// A 1280x720 screen with the gas pedal bottom right, the brake beside it, the joystick bottom
// left and a button on top.
struct PointersTest : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::UiLayout layout{1280, 720};
  sg::Pointers pointers;
  Pedal *gas = nullptr, *brake = nullptr;
  sg::Joystick* stick = nullptr;
  int clicks = 0;

  static sg::GameObject* widget(sg::Scene& s, const char* name, float x0, float y0, float x1, float y1) {
    sg::GameObject* o = s.createObject(name);
    o->addComponent<sg::Image>();
    auto* r = o->addComponent<sg::RectTransform>();
    r->anchorMin = r->anchorMax = {0, 0, 0};
    r->offsetMin = {x0, y0, 0};
    r->offsetMax = {x1, y1, 0};
    return o;
  }

  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("Race", [this](sg::Scene& s) {
      gas = widget(s, "Accelerator", 1100, 20, 1260, 200)->addComponent<Pedal>();
      brake = widget(s, "BrakePedal", 920, 20, 1080, 200)->addComponent<Pedal>();
      stick = widget(s, "Joystick", 20, 20, 320, 200)->addComponent<sg::Joystick>();
      sg::GameObject* pause = widget(s, "Pause", 1180, 640, 1260, 710);
      auto* button = pause->addComponent<sg::Button>();
      button->addListener(*button, [this] { ++clicks; });
    });
    ASSERT_TRUE(rt.scenes().loadNow("Race"));
    rt.frame();
  }
  float axis() { return rt.input().getAxis("Horizontal"); }
};

TEST_F(PointersTest, FingersHoldThePedalsAndSteerAtOnce) {
  // The left thumb on the stick first, then the right on the gas, then a third on the brake.
  pointers.down(rt, layout, 7, {170, 100, 0});
  pointers.down(rt, layout, 3, {1180, 100, 0});
  pointers.down(rt, layout, 12, {1000, 100, 0});
  rt.frame();
  EXPECT_TRUE(gas->held());
  EXPECT_TRUE(brake->held());
  EXPECT_TRUE(stick->held());
  EXPECT_EQ(pointers.held(), 3u);
  // The stick follows its own finger, not the others (nor the primary pointer's last position).
  pointers.move(rt, 7, {220, 110, 0});
  pointers.move(rt, 3, {1200, 90, 0});
  rt.frame();
  EXPECT_FLOAT_EQ(axis(), 0.5f);
  pointers.move(rt, 12, {1010, 100, 0});
  rt.frame();
  EXPECT_FLOAT_EQ(axis(), 0.5f) << "a pedal finger's move leaves the steering alone";
  // Lifting the gas finger leaves the brake and the stick held.
  pointers.up(rt, layout, 3, {1200, 90, 0});
  rt.frame();
  EXPECT_FALSE(gas->held());
  EXPECT_TRUE(brake->held());
  EXPECT_TRUE(stick->held());
  EXPECT_FLOAT_EQ(axis(), 0.5f);
  // The first finger (the primary) lifts: the stick lets go; the brake's finger still holds.
  pointers.up(rt, layout, 7, {220, 110, 0});
  rt.frame();
  EXPECT_FALSE(stick->held());
  EXPECT_FLOAT_EQ(axis(), 0.0f);
  EXPECT_TRUE(brake->held());
  pointers.up(rt, layout, 12, {1010, 100, 0});
  rt.frame();
  EXPECT_FALSE(brake->held());
  EXPECT_EQ(pointers.held(), 0u);
}

TEST_F(PointersTest, OnlyThePrimaryPointerIsTheMouse) {
  pointers.down(rt, layout, 5, {1180, 100, 0});  // primary: the game's mouse
  pointers.down(rt, layout, 9, {170, 100, 0});   // a second finger
  rt.frame();
  EXPECT_TRUE(rt.input().getMouseButton(0));
  EXPECT_FLOAT_EQ(rt.input().mousePosition().x, 1180);
  pointers.up(rt, layout, 5, {1180, 100, 0});
  rt.frame();
  EXPECT_FALSE(rt.input().getMouseButton(0)) << "the second finger is not the mouse";
  ASSERT_TRUE(rt.input().pointerPosition(1).has_value());
  EXPECT_FLOAT_EQ(rt.input().pointerPosition(1)->x, 170);
  // A finger down now takes the free primary slot again.
  pointers.down(rt, layout, 11, {1000, 100, 0});
  rt.frame();
  EXPECT_TRUE(rt.input().getMouseButton(0));
  EXPECT_FLOAT_EQ(rt.input().mousePosition().x, 1000);
}

TEST_F(PointersTest, AButtonClicksWhenItsOwnPointerGoesUpOnIt) {
  // A finger slides off the button while another taps it: one click, from the tap.
  pointers.down(rt, layout, 1, {1200, 680, 0});
  pointers.down(rt, layout, 2, {1220, 690, 0});
  pointers.up(rt, layout, 1, {600, 400, 0});
  pointers.up(rt, layout, 2, {1220, 690, 0});
  rt.frame();
  EXPECT_EQ(clicks, 1);
  // The mouse clicks as before; a finger that never went down changes nothing.
  pointers.down(rt, layout, sg::Pointers::kMouse, {1200, 680, 0});
  pointers.up(rt, layout, 4, {1200, 680, 0});
  pointers.up(rt, layout, sg::Pointers::kMouse, {1200, 680, 0});
  rt.frame();
  EXPECT_EQ(clicks, 2);
}

}  // namespace
