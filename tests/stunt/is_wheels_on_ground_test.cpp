/*
 * Checks how IsWheelsOnGround shows the skidmarks and returns a stranded car to the start pose.
 * The fixture builds a car with four wheels and sets their ground contact by hand, so the tests
 * control it frame by frame. The timing tests rest on one counter inside the component, which
 * grows on each frame without full contact and is cleared by a frame on four wheels.
 */
#include "stunt/is_wheels_on_ground.h"

#include <gtest/gtest.h>

#include "platform/math/quaternion.h"
#include "stunt/assist_test_support.h"

namespace {

using assist_test::near;

// A car with four wheels and the rescue on a child; the start pose sits under a turned parent so
// its local rotation differs from its world rotation.
class IsWheelsOnGroundTest : public assist_test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    load([this](sg::Scene& s) {
      sg::GameObject* track = s.createObject("Track");
      track->transform().setEulerAngles({0.0f, 45.0f, 0.0f});
      startPose = s.createObject("Start", track);
      startPose->setTag("StartPoint");
      startPose->transform().setPosition({5.0f, 1.0f, -3.0f});
      // Under a track turned by 45 degrees this gives a world yaw of 135, so a car at 90 shows
      // that the local value was used.
      startPose->transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});

      car = s.createObject("Car");
      car->setTag("Player");
      car->addComponent<sg::Rigidbody>();
      car->addComponent<sg::BoxCollider>();
      skids = s.createObject("Skidmarks");
      rescue = s.createObject("WheelsCheck", car)->addComponent<IsWheelsOnGround>();
      const sg::Vector3 spots[] = {{-1, 0, 1.5f}, {1, 0, 1.5f}, {-1, 0, -1.5f}, {1, 0, -1.5f}};
      for (int k = 0; k < 4; ++k) {
        sg::GameObject* w = s.createObject("Wheel" + std::to_string(k), car);
        w->transform().setLocalPosition(spots[k]);
        wheels[k] = w->addComponent<sg::WheelCollider>();
        rescue->colliders.push_back(wheels[k]);
      }
      rescue->Skidmarks = skids;
    });
    setGrounded(true, true, true, true);
  }

  // The contact stays as set over later frames until the next call.
  void setGrounded(bool a, bool b, bool c, bool d) {
    const bool g[] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) world->setGrounded(wheels[k]->wheel(), g[k]);
  }

  void moveCarAway() {
    car->transform().setPosition(away);
    car->transform().setRotation(sg::Quaternion::identity());
  }
  bool onStartPose() const {
    return near(car->transform().position(), startPose->transform().position()) &&
           sg::angle(car->transform().rotation(), startPose->transform().localRotation()) < 0.01f;
  }

  const sg::Vector3 away{40.0f, 3.0f, 80.0f};
  sg::GameObject* car = nullptr;
  sg::GameObject* startPose = nullptr;
  sg::GameObject* skids = nullptr;
  sg::WheelCollider* wheels[4] = {};
  IsWheelsOnGround* rescue = nullptr;
};

TEST_F(IsWheelsOnGroundTest, SkidmarksShowOnlyWithAllFourWheelsDown) {
  struct Case {
    bool g[4];
    bool shown;
  };
  // The last row repeats the first after all wheels were up, so the skidmarks must also come back
  // on.
  const Case cases[] = {
      {{true, true, true, true}, true},      {{true, true, true, false}, false}, {{false, true, true, true}, false},
      {{false, false, false, false}, false}, {{true, true, true, true}, true},
  };
  for (const Case& c : cases) {
    setGrounded(c.g[0], c.g[1], c.g[2], c.g[3]);
    rt.frame();
    EXPECT_EQ(skids->activeSelf(), c.shown) << c.g[0] << c.g[1] << c.g[2] << c.g[3];
  }
}

// The counter grows by 0.3 per frame: 333 frames give 99.9 and the next gives 100.2, which
// triggers the rescue. The first frame runs grounded so that the count begins at 0, and one lifted
// wheel is enough to start it.
TEST_F(IsWheelsOnGroundTest, RescueAfter334FramesAndAgainEveryFrameUntilGrounded) {
  rt.frame();
  moveCarAway();
  setGrounded(true, true, false, true);
  rt.frames(333);
  EXPECT_TRUE(near(car->transform().position(), away)) << "333 frames: counter at 99.9, no rescue yet";
  rt.frame();
  EXPECT_TRUE(onStartPose()) << "frame 334: put on the start pose, world rotation = its local rotation";

  // Still not on four wheels: it is put back on every frame.
  for (int k = 0; k < 3; ++k) {
    moveCarAway();
    rt.frame();
    EXPECT_TRUE(onStartPose()) << "repeat " << k;
  }

  // Once standing, the counter clears and the car is left where it is.
  setGrounded(true, true, true, true);
  moveCarAway();
  rt.frame();
  EXPECT_TRUE(near(car->transform().position(), away));
  setGrounded(true, false, true, true);
  rt.frames(333);
  EXPECT_TRUE(near(car->transform().position(), away)) << "the count starts again from 0";
}

// 600 frames off the ground are well past 334 in total, but neither stretch of 300 gets there
// alone, so a rescue here would mean the grounded frame did not clear the counter.
TEST_F(IsWheelsOnGroundTest, AMomentOnFourWheelsRestartsTheCount) {
  rt.frame();
  moveCarAway();
  setGrounded(false, true, true, true);
  rt.frames(300);
  setGrounded(true, true, true, true);
  rt.frame();
  setGrounded(false, true, true, true);
  rt.frames(300);
  EXPECT_TRUE(near(car->transform().position(), away));
}

// The rescue moves the car without stopping it: the velocity set before the count is still there
// after frame 334.
TEST_F(IsWheelsOnGroundTest, RescueKeepsTheVelocity) {
  rt.frame();
  auto* body = car->getComponent<sg::Rigidbody>();
  setGrounded(false, false, false, false);
  body->setVelocity({0.0f, -4.0f, 9.0f});
  rt.frames(334);
  EXPECT_TRUE(onStartPose());
  EXPECT_TRUE(near(body->velocity(), {0.0f, -4.0f, 9.0f}));
}

}  // namespace
