// How the window's draw quality follows the time its frames take: down when they run late, up
// only with room to spare, and never back and forth.
#include "platform/render/draw_quality.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kBudget = 0.015;

// Runs `frames` frames, each taking what `cost` says at the level it is drawn at; returns how
// many times the level changed.
int run(sg::AdaptiveQuality& q, int frames, const std::function<double(int level)>& cost) {
  int changes = 0;
  for (int k = 0; k < frames; ++k) {
    const int before = q.level();
    q.frameDrawn(cost(before));
    changes += q.level() != before;
  }
  return changes;
}

TEST(AdaptiveQuality, StepsDownWhileLateAndUpOnlyWithRoomToSpare) {
  struct Row {
    const char* what;
    double (*cost)(int level);  // seconds a frame takes at a level
    int settles;                // the level it ends at
    int maxChanges;
  };
  const Row rows[] = {
      {"fast everywhere: the full look", [](int) { return 0.004; }, 0, 0},
      {"late everywhere: the lightest step", [](int) { return 0.03; }, sg::AdaptiveQuality::kLevels - 1,
       sg::AdaptiveQuality::kLevels - 1},
      {"late at full, fine one step down", [](int l) { return l == 0 ? 0.02 : 0.012; }, 1, 1},
      // Just fast enough one step down to tempt a step back up, which would run late again.
      {"no back and forth", [](int l) { return l == 0 ? 0.016 : 0.0075; }, 1, 1},
  };
  for (const Row& r : rows) {
    sg::AdaptiveQuality q(kBudget);
    const int changes = run(q, 3000, r.cost);
    EXPECT_EQ(q.level(), r.settles) << r.what;
    EXPECT_LE(changes, r.maxChanges) << r.what;
  }
}

TEST(AdaptiveQuality, ALateStretchStepsDownAtOnceAndALighterSceneClimbsBack) {
  sg::AdaptiveQuality q(kBudget);
  run(q, sg::AdaptiveQuality::kWarmUpFrames + sg::AdaptiveQuality::kDownFrames - 1, [](int) { return 0.03; });
  EXPECT_EQ(q.level(), 0) << "a few slow frames are not a stretch";
  run(q, 1, [](int) { return 0.03; });
  EXPECT_EQ(q.level(), 1);
  // The heavy scene ran late at the full look; a light one may try it again.
  run(q, 200, [](int) { return 0.03; });
  const int low = q.level();
  run(q, 1000, [](int) { return 0.002; });
  EXPECT_EQ(q.level(), low) << "in the same scene, levels that ran late stay closed";
  q.sceneChanged();
  run(q, 2000, [](int) { return 0.002; });
  EXPECT_EQ(q.level(), 0);
}

// A scene's first frames build the driver's shaders, and a loaded machine holds up a frame now
// and then: neither is a stretch of late frames, and neither may cost the scene its full look.
TEST(AdaptiveQuality, SlowFirstFramesAndSingleHitchesKeepTheFullLook) {
  sg::AdaptiveQuality q(kBudget);
  for (int scene = 0; scene < 3; ++scene) {
    q.sceneChanged();
    int frame = 0;
    const int changes = run(q, 3000, [&](int) {
      ++frame;
      if (frame <= sg::AdaptiveQuality::kWarmUpFrames) return 0.08;  // the first frames
      return frame % 7 == 0 ? 0.05 : 0.009;                          // a hitch every seventh frame
    });
    EXPECT_EQ(changes, 0) << "scene " << scene;
    EXPECT_EQ(q.level(), 0) << "scene " << scene;
  }
  // A stretch that is late through and through still steps down, after the first frames.
  q.sceneChanged();
  run(q, sg::AdaptiveQuality::kWarmUpFrames + sg::AdaptiveQuality::kDownFrames,
      [](int l) { return l == 0 ? 0.02 : 0.009; });
  EXPECT_EQ(q.level(), 1);
}

TEST(AdaptiveQuality, StepsGetLighter) {
  for (int l = 1; l < sg::AdaptiveQuality::kLevels; ++l) {
    const sg::DrawQuality finer = sg::AdaptiveQuality::qualityOf(l - 1), q = sg::AdaptiveQuality::qualityOf(l);
    EXPECT_TRUE(q.worldScale < finer.worldScale || (finer.buttonDetail && !q.buttonDetail) ||
                (finer.smoothStretch && !q.smoothStretch))
        << l;
    EXPECT_TRUE(q.smoothStretch || q.worldScale == 0.5f) << "pixels are doubled only at half size, exactly";
  }
  EXPECT_EQ(sg::AdaptiveQuality::qualityOf(0).worldScale, 1.0f) << "the full look first";
  EXPECT_TRUE(sg::AdaptiveQuality::qualityOf(0).buttonDetail);
}

}  // namespace
