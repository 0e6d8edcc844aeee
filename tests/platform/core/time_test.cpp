#include "platform/core/time.h"

#include <gtest/gtest.h>

namespace {

int stepsOfOneFrame(sg::Time& time, double frameSeconds) {
  time.beginFrame(frameSeconds);
  int steps = 0;
  while (time.takeFixedStep()) ++steps;
  return steps;
}

// A frame covers at most 1/3 s of physics steps: 16 steps of 0.02 s, however long it took. Left
// uncapped, a slow frame makes the next one slower still, until the game never catches up.
TEST(Time, AFrameRunsAtMostAThirdOfASecondOfFixedSteps) {
  struct Case {
    const char* what;
    double frameSeconds;
    float timeScale;
    int steps;  // in each of the first frames
  };
  const Case cases[] = {
      {"a 60 fps frame holds no full step yet", 1.0 / 60, 1.0f, 0}, {"a 50 fps frame holds exactly one", 0.02, 1.0f, 1},
      {"a 1/3 s frame holds sixteen", 1.0 / 3, 1.0f, 16},           {"a whole second is cut to sixteen", 1.0, 1.0f, 16},
      {"a huge time scale is cut the same", 1.0 / 60, 1e30f, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sg::Time time;
    time.setTimeScale(c.timeScale);
    for (int frame = 0; frame < 3; ++frame) EXPECT_LE(stepsOfOneFrame(time, c.frameSeconds), 16);
    sg::Time fresh;
    fresh.setTimeScale(c.timeScale);
    EXPECT_EQ(stepsOfOneFrame(fresh, c.frameSeconds), c.steps);
  }
}

// What the cap leaves out is not made up later: after slow frames, normal ones step as usual.
TEST(Time, SlowFramesLeaveNoBacklog) {
  sg::Time time;
  for (int frame = 0; frame < 10; ++frame) stepsOfOneFrame(time, 1.0);
  int steps = 0;
  for (int frame = 0; frame < 50; ++frame) steps += stepsOfOneFrame(time, 0.02);
  EXPECT_LE(steps, 51);
  EXPECT_GE(steps, 50);
}

}  // namespace
