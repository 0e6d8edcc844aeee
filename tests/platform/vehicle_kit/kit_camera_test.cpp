/*
 * Checks that the follow camera holds still without a car, jumps behind one as soon as it is
 * given, trails it while driving, and freezes while disabled. The steps build on each other in one
 * world, so their order matters.
 */
#include "platform/vehicle_kit/kit_camera.h"

#include <gtest/gtest.h>

#include "platform/vehicle_kit/kit_test_support.h"

namespace {

TEST(KitCamera, FollowsTheCarItIsGivenAndStaysPutWhileSwitchedOff) {
  sg::test::KitWorld w;
  w.ground("Ground", {0, -0.5f, 100}, {40, 1, 400});
  sg::GameObject* camObject = w.scene->createObject("Camera");
  auto* cam = camObject->addComponent<sg::KitCamera>();
  w.rt().frames(5);
  EXPECT_EQ(camObject->transform().position(), sg::Vector3::zero());  // nothing to follow

  sg::GameObject* v = w.vehicle("Car2", {0, 1, 0});
  cam->SetPlayerCar(v);
  // At once behind and above it, looking at it.
  const sg::Vector3 p = camObject->transform().position();
  EXPECT_NEAR(p.z, -cam->distance, 1e-3f);
  EXPECT_NEAR(p.y, 1.0f + cam->height, 1e-3f);
  const sg::Vector3 look = camObject->transform().forward();
  EXPECT_GT(look.z, 0.9f);

  auto* kit = v->getComponent<sg::KitCarController>();
  kit->canControl = true;
  // The key is never released, so the car keeps driving while the camera is off.
  w.rt().input().queueKeyDown(sg::Key::Up);
  w.rt().frames(150);
  const sg::Vector3 car = v->transform().position();
  const sg::Vector3 now = camObject->transform().position();
  EXPECT_LT(now.z, car.z);
  // The extra 6 leaves room for the camera to lag behind a car that is speeding up.
  EXPECT_GT(now.z, car.z - cam->distance - 6.0f);

  cam->setEnabled(false);
  const sg::Vector3 frozen = camObject->transform().position();
  w.rt().frames(50);
  EXPECT_EQ(camObject->transform().position(), frozen);
  cam->setEnabled(true);
  w.rt().frames(10);
  EXPECT_GT(camObject->transform().position().z, frozen.z + 5.0f);
}

}  // namespace
