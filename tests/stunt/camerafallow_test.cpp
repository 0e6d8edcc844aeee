/*
 * Checks a camera that takes its target's position plus a fixed world offset: a moving, turning
 * target must neither swing the offset nor turn the camera, and a destroyed target must leave the
 * camera where it was.
 */
#include "stunt/camerafallow.h"

#include <gtest/gtest.h>

#include "platform/math/quaternion.h"
#include "stunt/assist_test_support.h"

namespace {

using assist_test::near;

class CamerafallowTest : public assist_test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    load([this](sg::Scene& s) {
      car = s.createObject("Car");
      cam = s.createObject("Main Camera");
      cam->transform().setEulerAngles({15.0f, 0.0f, 0.0f});
      follow = cam->addComponent<Camerafallow>();
      follow->targer = car;
      follow->offset = {0.0f, 3.0f, -7.0f};
    });
  }
  sg::GameObject* car = nullptr;
  sg::GameObject* cam = nullptr;
  Camerafallow* follow = nullptr;
};

TEST_F(CamerafallowTest, KeepsWorldOffsetAndItsOwnRotationWhileTheTargetTurns) {
  const sg::Quaternion camRotation = cam->transform().rotation();
  for (int k = 0; k < 10; ++k) {
    // At k = 9 the car is at (18, 4.5, 63) with heading 324, and the camera must be at (18, 7.5,
    // 56): the offset is added unrotated.
    car->transform().setPosition({2.0f * k, 0.5f * k, 7.0f * k});
    car->transform().setEulerAngles({5.0f * k, 36.0f * k, 0.0f});
    rt.frame();
    EXPECT_TRUE(near(cam->transform().position(), car->transform().position() + sg::Vector3{0, 3, -7}));
    EXPECT_LT(sg::angle(cam->transform().rotation(), camRotation), 1e-3f) << "frame " << k;
  }
}

TEST_F(CamerafallowTest, StaysPutWithoutATarget) {
  rt.frame();
  const sg::Vector3 before = cam->transform().position();
  rt.scenes().activeScene()->destroyNow(*car);
  rt.frames(3);
  EXPECT_TRUE(near(cam->transform().position(), before));
}

}  // namespace
