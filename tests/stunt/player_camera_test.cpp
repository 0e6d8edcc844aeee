/*
 * Checks how PlayerCamera picks a view, glides to it, follows its target and drifts when the
 * target is gone. Tests call build() to load a level with a car and a camera of three views, then
 * run frames and compare index, offset and pose. The chosen index is kept in the preferences,
 * which carry it from one load to the next.
 */
#include "stunt/player_camera.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/core/type_registry.h"
#include "platform/math/quaternion.h"
#include "progress/prefs_keys.h"
#include "stunt/assist_test_support.h"

namespace {

using assist_test::near;

// Entry k of this array and of kViewAngles together describe view k, so both must keep the same
// length and order.
const sg::Vector3 kViewOffsets[] = {{0, 2, -5}, {0, 2, -3}, {0, 6, -10}};
const sg::Vector3 kViewAngles[] = {{10, 0, 0}, {5, 0, 0}, {30, 0, 0}};

// Three views; the camera starts on view `designerIndex` with the offset and rotation of view 0.
class PlayerCameraTest : public assist_test::PhysicsSceneTest {
 protected:
  // May be called again within a test; the newly loaded level then replaces car, camObject and
  // cam. The offset is that of view 0 whatever the index, so a camera starting on another view has
  // to glide there.
  void build(int designerIndex = 0) {
    load([this, designerIndex](sg::Scene& s) {
      car = s.createObject("Car");
      car->transform().setPosition({4.0f, 0.0f, 9.0f});
      camObject = s.createObject("Main Camera");
      camObject->transform().setEulerAngles(kViewAngles[0]);
      cam = camObject->addComponent<PlayerCamera>();
      cam->targetTrans = car;
      cam->thisTransform = camObject;
      cam->OffectTypes.assign(std::begin(kViewOffsets), std::end(kViewOffsets));
      cam->camRotations.assign(std::begin(kViewAngles), std::end(kViewAngles));
      cam->offset = kViewOffsets[0];
      cam->camIndex = designerIndex;
    });
  }
  int stored() { return rt.prefs().getInt(keys::kPlayerCam, -100); }
  sg::Vector3 camPosition() const { return camObject->transform().position(); }

  sg::GameObject* car = nullptr;
  sg::GameObject* camObject = nullptr;
  PlayerCamera* cam = nullptr;
};

// With three views the usable indices are 0 to 2. The rows storing 3 and -1 use designer view 1,
// so the expected 0 shows that an unusable stored value falls back to the first view and not to
// the designer's.
TEST_F(PlayerCameraTest, StartTakesTheStoredViewWhenTheLevelHasIt) {
  struct Case {
    std::optional<int> stored;
    int designer;
    int expected;
  };
  const Case cases[] = {
      {std::nullopt, 1, 1},  // nothing stored: the designer's view
      {2, 0, 2},             // the stored view wins
      {0, 2, 0},
      {3, 1, 0},  // a view this camera does not have: the first one
      {-1, 1, 0},
  };
  for (const Case& c : cases) {
    rt.prefs().deleteAll();
    if (c.stored) rt.prefs().setInt(keys::kPlayerCam, *c.stored);
    build(c.designer);
    rt.frame();
    EXPECT_EQ(cam->camIndex, c.expected) << "stored " << c.stored.value_or(-99) << ", designer " << c.designer;
    EXPECT_EQ(PlayerCamera::Static.get(), cam);
  }
}

TEST_F(PlayerCameraTest, ChangeCameraStepsAndWrapsAfterTheLastView) {
  build();
  rt.frame();
  struct Step {
    int from;
    int to;
  };
  for (const Step s : {Step{0, 1}, Step{1, 2}, Step{2, 0}}) {
    ASSERT_EQ(cam->camIndex, s.from);
    // Reached by name, as the camera button calls it.
    ASSERT_TRUE(sg::TypeRegistry::call(*cam, "ChangeCamera"));
    EXPECT_EQ(cam->camIndex, s.to);
    EXPECT_EQ(stored(), s.to);
  }
}

TEST_F(PlayerCameraTest, WrapAfterTheLastViewShowsViewZero) {
  rt.prefs().setInt(keys::kPlayerCam, 2);
  build();
  // Long enough for both movements to settle: a turn of 20 degrees that shrinks by 5 percent per
  // frame is below 0.001 degrees after 200.
  rt.frames(200);
  EXPECT_TRUE(near(cam->offset, kViewOffsets[2]));
  cam->ChangeCamera();
  EXPECT_EQ(cam->camIndex, 0);
  EXPECT_EQ(stored(), 0);
  rt.frames(200);
  EXPECT_TRUE(near(cam->offset, kViewOffsets[0]));
  EXPECT_TRUE(near(camPosition(), car->transform().position() + kViewOffsets[0]));
  EXPECT_LT(sg::angle(camObject->transform().rotation(), sg::Quaternion::fromEuler(kViewAngles[0])), 0.05f);
}

TEST_F(PlayerCameraTest, ViewChangeGlidesAndArrivesAfter40Frames) {
  build();
  rt.frame();
  cam->ChangeCamera();  // view 1: offset 2 units nearer
  rt.frames(38);
  EXPECT_GT((cam->offset - kViewOffsets[1]).magnitude(), 0.05f) << "still gliding after 38 frames";
  EXPECT_TRUE(near(camPosition(), car->transform().position() + cam->offset)) << "the camera rides the offset";
  rt.frames(2);
  // Compared without a tolerance: the glide must land on the offset itself and not merely approach
  // it.
  EXPECT_EQ(cam->offset, kViewOffsets[1]);
}

// No frame runs between the two changes, so the pitch is still 10 and the goal is 30. The
// remaining 20 degrees then shrink to 19, 18.05 and about 17.15.
TEST_F(PlayerCameraTest, RotationClosesFivePercentOfTheTurnPerFrame) {
  build();
  rt.frame();
  cam->ChangeCamera();
  cam->ChangeCamera();  // view 2: 20 degrees more pitch
  const sg::Quaternion goal = sg::Quaternion::fromEuler(kViewAngles[2]);
  float remaining = sg::angle(camObject->transform().rotation(), goal);
  ASSERT_NEAR(remaining, 20.0f, 1e-3f);
  for (int k = 0; k < 3; ++k) {
    rt.frame();
    remaining *= 0.95f;
    EXPECT_NEAR(sg::angle(camObject->transform().rotation(), goal), remaining, 0.02f) << "frame " << k + 1;
  }
}

// The drift is 0.2 units per frame along the camera's forward direction; 0.4 s at 60 frames per
// second is 24 frames, or 4.8 units. Rounding in the summed time may add a 25th frame, so both
// counts pass.
TEST_F(PlayerCameraTest, TargetGoneDriftsForwardFor04SecondsThenStops) {
  build();
  rt.frames(5);
  rt.scenes().activeScene()->destroyNow(*car);
  const sg::Vector3 forward = camObject->transform().forward();
  sg::Vector3 last = camPosition();
  int moving = 0;
  for (int k = 1; k <= 60; ++k) {
    rt.frame();
    const sg::Vector3 step = camPosition() - last;
    last = camPosition();
    if (step.magnitude() < 1e-6f) continue;
    ++moving;
    EXPECT_EQ(moving, k) << "the drift is one stretch, from the first frame without the car";
    EXPECT_TRUE(near(step, forward * 0.2f, 1e-4f)) << "frame " << k;
  }
  // 0.4 s at 60 frames per second: the stop comes on the first frame at or just past 0.4 s.
  EXPECT_GE(moving, 24);
  EXPECT_LE(moving, 25);
  EXPECT_FLOAT_EQ(cam->driftSpeed(), 0.0f);

  // A new target is followed again; losing it once more drifts no more.
  sg::GameObject* next = rt.scenes().activeScene()->createObject("Car2");
  next->transform().setPosition({-8.0f, 1.0f, 3.0f});
  cam->targetTrans = next;
  rt.frame();
  EXPECT_TRUE(near(camPosition(), next->transform().position() + cam->offset));
  const sg::Vector3 held = camPosition();
  rt.scenes().activeScene()->destroyNow(*next);
  rt.frames(10);
  EXPECT_TRUE(near(camPosition(), held));
}

TEST_F(PlayerCameraTest, ChosenViewSurvivesAReloadOfTheLevel) {
  build();
  rt.frame();
  cam->ChangeCamera();
  ASSERT_EQ(cam->camIndex, 1);
  rt.scenes().reloadActiveScene();
  rt.frame();  // the reload completes at the end of this frame
  rt.frame();
  // The old pointer belongs to the level that was replaced, so the new camera is fetched here. Its
  // designer index is 0 again, so the expected 1 can only come from the preferences.
  cam = PlayerCamera::Static.get();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->camIndex, 1) << "the fresh camera starts on the remembered view";
}

}  // namespace
