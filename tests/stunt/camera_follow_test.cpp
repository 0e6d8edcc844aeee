#include "stunt/camera_follow.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/math/quaternion.h"
#include "stunt/assist_test_support.h"

namespace {

using assist_test::near;

// The car (tagged "Player") at (10,0,5) heading +Z; the camera 6 behind and 2 above it, so the
// offset taken at start is (0,-2,6).
class CameraFollowTest : public assist_test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    load([this](sg::Scene& s) {
      car = s.createObject("Car");
      car->setTag("Player");
      car->transform().setPosition({10.0f, 0.0f, 5.0f});
      cam = s.createObject("Main Camera");
      cam->transform().setPosition({10.0f, 2.0f, -1.0f});
      follow = cam->addComponent<CameraFollow>();
      follow->targetTrans = car;
    });
  }

  sg::Vector3 expectedCamera(float heading, float roll = 0.0f) const {
    return car->transform().position() - sg::Quaternion::fromEuler(0.0f, heading, roll) * sg::Vector3{0, -2, 6};
  }

  void expectLooksAtCar() const {
    const sg::Vector3 toCar = (car->transform().position() - cam->transform().position()).normalized();
    EXPECT_TRUE(near(cam->transform().forward(), toCar, 1e-3f));
  }

  sg::GameObject* car = nullptr;
  sg::GameObject* cam = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, KeepsStartOffsetTurnedByHeadingAndNeverRolls) {
  struct Pose {
    sg::Vector3 position;
    sg::Vector3 euler;  // pitch, heading, roll of the car
  };
  const Pose poses[] = {
      {{10, 0, 5}, {0, 0, 0}},
      {{10, 0, 5}, {0, 90, 0}},
      {{-3, 4, 20}, {0, 200, 0}},
      // Pitch and roll of the car leave the camera level: only the heading counts.
      {{0, 1, 0}, {25, 45, 0}},
      {{0, 1, 0}, {0, 300, 40}},
  };
  for (const Pose& p : poses) {
    car->transform().setPosition(p.position);
    car->transform().setEulerAngles(p.euler);
    rt.frame();
    EXPECT_TRUE(near(cam->transform().position(), expectedCamera(p.euler.y), 1e-3f)) << "heading " << p.euler.y;
    expectLooksAtCar();
    EXPECT_NEAR(cam->transform().right().y, 0.0f, 1e-4f) << "the horizon stays level";
  }
}

TEST_F(CameraFollowTest, HorizontalDragTurnsTheCar) {
  rt.input().setAxis("Mouse X", 1.0f);
  rt.frames(60);
  // 5 degrees per second per unit of drag, for one second.
  EXPECT_NEAR(car->transform().eulerAngles().y, 5.0f, 0.01f);
  EXPECT_TRUE(near(cam->transform().position(), expectedCamera(car->transform().eulerAngles().y), 1e-3f));

  rt.input().setAxis("Mouse X", -2.0f);
  follow->rotateSpeed = 30.0f;
  rt.frame();
  EXPECT_NEAR(car->transform().eulerAngles().y, 5.0f - 1.0f, 0.01f);
}

TEST_F(CameraFollowTest, VerticalDragSwingsTheCameraAboutTheCarsForwardAxis) {
  car->transform().setEulerAngles({0, 90, 0});
  rt.input().setAxis("Mouse Y", 12.0f);
  rt.frame();
  // 12 × 5 × 1/60 = 1 degree of roll in the offset rotation, the car itself not turned.
  EXPECT_NEAR(car->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_TRUE(near(cam->transform().position(), expectedCamera(90.0f, 1.0f), 1e-3f));
  expectLooksAtCar();
}

TEST_F(CameraFollowTest, FollowsWhicheverObjectIsThePlayer) {
  rt.frame();
  sg::GameObject* other = rt.scenes().activeScene()->createObject("Spare");
  other->transform().setPosition({50.0f, 0.0f, 50.0f});
  car->setTag("Untagged");
  other->setTag("Player");
  rt.frame();
  EXPECT_EQ(follow->targetTrans.get(), other);
  EXPECT_TRUE(near(cam->transform().position(), sg::Vector3{50, 2, 44}, 1e-3f));
}

}  // namespace
