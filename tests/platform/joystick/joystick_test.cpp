/*
 * Drives an on-screen stick with simulated touches and reads back the "Horizontal" axis it
 * publishes. The fixture builds a runtime with in-memory preferences and one scene holding the
 * stick and a second object. A touch has two halves, the pointer position queued on the input and
 * the down or up event queued for the named object, and both take effect only in the frame run
 * afterwards. Tests therefore read the axis after press, drag or release has run that frame.
 */
#include "platform/joystick/joystick.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

struct JoystickFixture : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::Joystick* stick = nullptr;

  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("Level", [this](sg::Scene& s) {
      // The scene builder sets this pointer when loadNow runs it, so the tests can use the stick
      // only after that load. The pointer is borrowed, not owned.
      stick = s.createObject("Stick")->addComponent<sg::Joystick>();
      s.createObject("Other");
    });
    ASSERT_TRUE(rt.scenes().loadNow("Level"));
    rt.frame();
  }

  float axis() { return rt.input().getAxis("Horizontal"); }

  // A finger goes down on the stick at x (the pointer moves there first).
  void press(float x) {
    rt.input().queuePointerDown({x, 200.0f, 0.0f});
    rt.queuePointerDown("Stick");
    rt.frame();
  }
  // The held finger is now at x.
  void drag(float x) {
    // Only the position is queued, with no event for the object, so the stick's starting point
    // stays where press put it.
    rt.input().queuePointerDown({x, 200.0f, 0.0f});
    rt.frame();
  }
  void release(float x) {
    rt.input().queuePointerUp({x, 200.0f, 0.0f});
    rt.queuePointerUp("Stick");
    rt.frame();
  }
};

// The expected value is (to - from) / range, held to -1..1: from 500 to 420 over 100 gives -0.8,
// and 500 to 700 gives 1 instead of 2.
struct PullCase {
  float range;
  float from;
  float to;
  float value;
};

class PullTest : public JoystickFixture, public ::testing::WithParamInterface<PullCase> {};

TEST_P(PullTest, HorizontalPullOverRangeIsTheAxis) {
  const PullCase& c = GetParam();
  stick->range = c.range;
  press(c.from);
  EXPECT_FLOAT_EQ(axis(), 0.0f) << "no pull yet";
  drag(c.to);
  EXPECT_FLOAT_EQ(axis(), c.value);
  rt.frame();
  EXPECT_FLOAT_EQ(axis(), c.value) << "published every frame while held";
}

INSTANTIATE_TEST_SUITE_P(Pulls, PullTest,
                         ::testing::Values(PullCase{100, 500, 550, 0.5f},   // half way right
                                           PullCase{100, 500, 501, 0.01f},  // a pixel right
                                           PullCase{100, 500, 420, -0.8f},  // left
                                           PullCase{100, 500, 700, 1.0f},   // beyond the range
                                           PullCase{100, 500, 100, -1.0f},  // beyond, left
                                           PullCase{50, 300, 325, 0.5f},    // a shorter range
                                           PullCase{0, 300, 301, 1.0f},     // no range: full
                                           PullCase{0, 300, 300, 0.0f}));   // no range, no pull

TEST_F(JoystickFixture, ReleasePublishesZeroOnceThenLeavesTheAxisAlone) {
  press(500);
  drag(560);
  release(560);
  EXPECT_FLOAT_EQ(axis(), 0.0f);
  rt.input().setAxis("Horizontal", 0.7f);  // another source takes over
  rt.frames(3);
  EXPECT_FLOAT_EQ(axis(), 0.7f);
}

TEST_F(JoystickFixture, UntouchedStickNeverWritesTheAxis) {
  rt.input().setAxis("Horizontal", -0.4f);
  rt.input().queuePointerDown({900.0f, 10.0f, 0.0f});  // a touch somewhere else
  rt.queuePointerDown("Other");
  rt.frames(3);
  EXPECT_FLOAT_EQ(axis(), -0.4f);
  EXPECT_FALSE(stick->held());
}

TEST_F(JoystickFixture, HiddenWhileHeldLetsGo) {
  press(500);
  drag(600);
  EXPECT_FLOAT_EQ(axis(), 1.0f);
  // No frame runs before the next check, so the zero has to be written by the deactivation itself.
  stick->gameObject().setActive(false);
  EXPECT_FLOAT_EQ(axis(), 0.0f);
  EXPECT_FALSE(stick->held());
  stick->gameObject().setActive(true);
  rt.input().setAxis("Horizontal", 0.3f);
  rt.frame();
  EXPECT_FLOAT_EQ(axis(), 0.3f) << "shown again, it waits for a new touch";
}

TEST_F(JoystickFixture, NewTouchMeasuresFromItsOwnPoint) {
  press(500);
  drag(550);
  release(550);
  press(200);
  // 180 - 200 is -20, over a range of 100. Measured from the first touch at 500 it would clamp to
  // -1.
  drag(180);
  EXPECT_FLOAT_EQ(axis(), -0.2f);
}

}  // namespace
