/*
 * Checks that a wing eases between its folded and lifted local angles as liftWings changes. The
 * fixture hangs the wing under a turned body, and the tests run frames and measure how many
 * degrees remain to either end. Because the parent is turned, mixing up local and world rotation
 * would show as a wrong angle.
 */
#include "stunt/wing_control.h"

#include <gtest/gtest.h>

#include "platform/math/quaternion.h"
#include "stunt/assist_test_support.h"

namespace {

// A wing under a turned car body, folded at (0,0,0) and lifted at (-60,0,0) in local angles.
class WingControlTest : public assist_test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    load([this](sg::Scene& s) {
      sg::GameObject* body = s.createObject("Body");
      body->transform().setEulerAngles({0.0f, 120.0f, 10.0f});
      wingObject = s.createObject("WingL", body);
      wing = wingObject->addComponent<wingControl>();
      wing->originalRotationAngle = {0.0f, 0.0f, 0.0f};
      wing->targetRotationAngle = {-60.0f, 0.0f, 0.0f};
    });
  }
  float degreesFrom(const sg::Vector3& euler) const {
    // Measures the single turn between two rotations, so different Euler angles for the same pose
    // do not matter.
    return sg::angle(wingObject->transform().localRotation(), sg::Quaternion::fromEuler(euler));
  }
  sg::GameObject* wingObject = nullptr;
  wingControl* wing = nullptr;
};

TEST_F(WingControlTest, FoldedWingStaysFolded) {
  rt.frames(30);
  EXPECT_LT(degreesFrom(wing->originalRotationAngle), 1e-3f);
}

TEST_F(WingControlTest, LiftEasesByFrameTimeTimesLiftSpeed) {
  wing->liftWings = true;
  // 1/60 s × 2 per frame: each frame closes 1/30 of the remaining angle.
  float remaining = 60.0f;
  for (int k = 0; k < 5; ++k) {
    rt.frame();
    // The steps shrink with the distance left: 60 degrees become 58 after one frame and about
    // 56.07 after two.
    remaining *= 1.0f - 2.0f / 60.0f;
    EXPECT_NEAR(degreesFrom(wing->targetRotationAngle), remaining, 0.05f) << "frame " << k + 1;
  }
  // Easing by a fraction only approaches the target, hence the many frames and a tolerance instead
  // of equality.
  rt.frames(400);
  EXPECT_LT(degreesFrom(wing->targetRotationAngle), 0.05f);

  wing->liftWings = false;
  rt.frames(400);
  EXPECT_LT(degreesFrom(wing->originalRotationAngle), 0.05f) << "folds back when the flag clears";
}

TEST_F(WingControlTest, FasterLiftSpeedGetsThereSooner) {
  wing->liftWings = true;
  wing->liftSpeed = 6.0f;
  rt.frame();
  // One frame at speed 6 closes a tenth of the way, leaving 54 degrees where the speed of the test
  // above leaves 58.
  EXPECT_NEAR(degreesFrom(wing->targetRotationAngle), 60.0f * (1.0f - 6.0f / 60.0f), 0.05f);
}

}  // namespace
