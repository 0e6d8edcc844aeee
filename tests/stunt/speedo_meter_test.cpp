/*
 * Checks that the speedometer shows a car's speed along its own heading and turns its needle to
 * match. build() loads a scene with a car body and a HUD, and wires body, needle and meter
 * together. The tests that keep the car set the body's velocity, run frames, then compare the
 * meter's speed and the needle's rotation.
 */
#include "stunt/speedo_meter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/math/quaternion.h"
#include "stunt/assist_test_support.h"

namespace {

// The car heads 30 degrees right of +Z; the needle turns 2 degrees per m/s.
class SpeedoMeterTest : public assist_test::PhysicsSceneTest {
 protected:
  void SetUp() override { build(); }

  // Kept apart from SetUp() so that a test can load a second, fresh scene; body, needle and meter
  // are then overwritten to point into it.
  void build() {
    load([this](sg::Scene& s) {
      sg::GameObject* car = s.createObject("Car");
      car->transform().setEulerAngles({0.0f, 30.0f, 0.0f});
      body = car->addComponent<sg::Rigidbody>();
      car->addComponent<sg::BoxCollider>();
      sg::GameObject* hud = s.createObject("HUD");
      needle = s.createObject("Needle", hud);
      meter = hud->addComponent<SpeedoMeter>();
      meter->needle = needle;
      meter->speedMutlipler = 2.0f;
      meter->carRigidBody = body;
    });
  }

  sg::Vector3 forward() const { return body->transform().forward(); }

  // The needle angle, read back from its rotation, must match the speed shown.
  void expectNeedleShows(float speed) {
    // The needle turns by a negative angle about Z as speed grows: 20 m/s stands at -40 degrees.
    const sg::Quaternion expected = sg::Quaternion::fromEuler(0.0f, 0.0f, -speed * 2.0f);
    EXPECT_LT(sg::angle(needle->transform().rotation(), expected), 0.01f) << "speed " << speed;
  }

  sg::Rigidbody* body = nullptr;
  sg::GameObject* needle = nullptr;
  SpeedoMeter* meter = nullptr;
};

TEST_F(SpeedoMeterTest, ShowsForwardSpeed) {
  struct Case {
    const char* what;
    float alongForward;
    float sideways;
    float shown;
  };
  // The sliding case moves at 15 m/s overall (12 forward, 9 sideways) yet must show 12; reversing
  // at 8 must show 0, not a negative speed.
  const Case cases[] = {
      {"cruising", 20.0f, 0.0f, 20.0f},
      {"sliding sideways counts only the forward part", 12.0f, 9.0f, 12.0f},
      {"standing", 0.0f, 0.0f, 0.0f},
      {"rolling backwards", -8.0f, 0.0f, 0.0f},
      {"just under the top", 61.5f, 0.0f, 61.5f},
  };
  for (const Case& c : cases) {
    const sg::Vector3 side = body->transform().right();
    body->setVelocity(forward() * c.alongForward + side * c.sideways);
    rt.frame();
    EXPECT_NEAR(meter->carGoingspeed, c.shown, 1e-3f) << c.what;
    expectNeedleShows(meter->carGoingspeed);
  }
}

TEST_F(SpeedoMeterTest, TopSpeedTremblesBetween62And63) {
  body->setVelocity(forward() * 70.0f);
  std::set<float> seen;
  for (int k = 0; k < 60; ++k) {
    rt.frame();
    seen.insert(meter->carGoingspeed);
    expectNeedleShows(meter->carGoingspeed);
  }
  // Equality of the sets needs both values to turn up within the 60 frames and no third one, such
  // as the real 70.
  EXPECT_EQ(seen, (std::set<float>{62.0f, 63.0f}));
}

TEST_F(SpeedoMeterTest, TrembleRepeatsFromRunToRun) {
  auto run = [this] {
    build();
    body->setVelocity(forward() * 70.0f);
    std::vector<float> shown;
    for (int k = 0; k < 40; ++k) {
      rt.frame();
      shown.push_back(meter->carGoingspeed);
    }
    return shown;
  };
  const auto first = run();
  // The frames are compared exactly, so the order of 62s and 63s must start over with the rebuilt
  // scene.
  EXPECT_EQ(run(), first);
}

TEST_F(SpeedoMeterTest, NoCarLeavesTheNeedleAlone) {
  meter->carRigidBody = nullptr;
  // A positive angle that no shown speed gives, so any write by the meter would be noticed.
  needle->transform().setEulerAngles({0.0f, 0.0f, 15.0f});
  const sg::Quaternion before = needle->transform().rotation();
  rt.frames(3);
  EXPECT_LT(sg::angle(needle->transform().rotation(), before), 1e-3f);
}

}  // namespace
