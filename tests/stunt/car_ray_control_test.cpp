/*
 * Checks how CarRayControl reacts to a downward ray, to wheel 0's ground state and to contacts.
 * Each test first calls build(), which loads the scene and fills the pointers the helpers use.
 * groundBelow() then fixes the ray's answer and hit() delivers a contact, while frames are run to
 * let time pass. Results are read from the body's rotation, the doorState flag, the sounds played
 * and the spark objects at the scene's root.
 */
#include "stunt/car_ray_control.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound_controller.h"
#include "platform/assets/assets.h"
#include "platform/math/quaternion.h"
#include "stunt/assist_test_support.h"
#include "stunt/car.h"

namespace {

using assist_test::near;

// The car's root with its body, a collider, the animator, the assist and wheel 0; the car's own
// drive is switched off so only the assist acts. A sound controller knows "start" and "carHit";
// the spark template "Spark" comes from a template folder of the test's own.
class CarRayControlTest : public assist_test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    // The running test's name keeps the folders of different tests apart, so TearDown removes only
    // its own. A parameterised name holds a slash, which gives a nested folder; create_directories
    // makes the whole chain.
    templates = std::filesystem::path(::testing::TempDir()) /
                ("car_ray_control_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(templates / "templates");
    std::ofstream(templates / "templates" / "Spark.json") << R"({"name": "Spark"})";
    rt.setAssets(std::make_unique<sg::Assets>(templates.string()));
  }
  void TearDown() override { std::filesystem::remove_all(templates); }

  void build(const sg::Vector3& carEuler = {0, 0, 0}) {
    load([this, carEuler](sg::Scene& s) {
      sg::GameObject* sounds = s.createObject("SoundController");
      auto* controller = sounds->addComponent<SoundController>();
      for (int k = 0; k < 2; ++k) {
        auto* src = s.createObject("Source" + std::to_string(k), sounds)->addComponent<sg::AudioSource>();
        // Silent sources add nothing of their own to playedCount, which the tests compare exactly.
        src->playOnAwake = false;
        controller->audioSources.push_back(src);
      }
      controller->ClipsName = {"start", "carHit"};
      controller->Clips = {{"start", 0.2f}, {"carHit", 0.2f}};

      car = s.createObject("Car");
      car->setTag("Player");
      car->transform().setPosition({0.0f, 2.0f, 0.0f});
      car->transform().setEulerAngles(carEuler);
      body = car->addComponent<sg::Rigidbody>();
      carCollider = car->addComponent<sg::BoxCollider>();
      Car* drive = car->addComponent<Car>();
      drive->setEnabled(false);
      animator = car->addComponent<sg::Animator>();
      assist = car->addComponent<CarRayControl>();
      assist->Playeranimator = animator;
      assist->hitParticlePrefab = {"Spark"};
      sg::GameObject* w = s.createObject("WheelFL", car);
      w->transform().setLocalPosition({-0.8f, -0.2f, 1.3f});
      wheel0 = w->addComponent<sg::WheelCollider>();
      // The assist is handed no wheel directly; the switched-off Car is where this fixture
      // registers wheel 0.
      drive->wheelColliders[0] = wheel0;

      rock = s.createObject("Rock")->addComponent<sg::BoxCollider>();
      rock->gameObject().transform().setPosition({0.0f, 0.0f, 5.0f});
      finish = s.createObject("FinishGate")->addComponent<sg::BoxCollider>();
      finish->gameObject().transform().setPosition({0.0f, 0.0f, 50.0f});
    });
  }

  // The answer is worked out once, from the car's position at the call, and stays until the next
  // call. A car at y = 2 gets ground at y = 1, distance 1, inside the 5-unit ray. Call it after
  // build().
  void groundBelow(bool hit) {
    if (!hit) {
      world->setRaycastResult(std::nullopt);
      return;
    }
    sg::RayHit h;
    h.point = car->transform().position() - sg::Vector3{0.0f, 1.0f, 0.0f};
    h.normal = sg::Vector3::up();
    h.distance = 1.0f;
    h.userData = rock->userData();
    world->setRaycastResult(h);
  }

  // A contact of the car with `other` at `points`, delivered by the next physics step.
  void hit(sg::Collider& other, std::vector<sg::Vector3> points) {
    sg::PhysicsEvent e;
    e.kind = sg::PhysicsEvent::Kind::ContactBegin;
    e.self = carCollider->userData();
    e.other = other.userData();
    e.selfBody = body->body();
    for (const sg::Vector3& p : points) e.points.push_back({p, sg::Vector3::up()});
    world->queueEvent(e);
    runOneStep();
  }

  // Sparks are looked for among the scene's roots. One that is already marked for destruction can
  // still be listed there, so it is left out.
  std::vector<sg::GameObject*> sparks() {
    std::vector<sg::GameObject*> out;
    for (const auto& root : rt.scenes().activeScene()->roots())
      if (root->name() == "Spark" && !root->isMarkedForDestroy()) out.push_back(root.get());
    return out;
  }

  // Counts 60 frames to the second. Adding 0.5 rounds to the nearest frame, so a product just
  // under 114 for 1.9 s is not cut to 113.
  void seconds(float s) { rt.frames(static_cast<int>(s * 60.0f + 0.5f)); }

  std::filesystem::path templates;
  sg::GameObject* car = nullptr;
  sg::Rigidbody* body = nullptr;
  sg::BoxCollider* carCollider = nullptr;
  sg::Animator* animator = nullptr;
  CarRayControl* assist = nullptr;
  sg::WheelCollider* wheel0 = nullptr;
  sg::BoxCollider* rock = nullptr;
  sg::BoxCollider* finish = nullptr;
};

TEST_F(CarRayControlTest, SetUpPlaysTheStartSound) {
  build();
  rt.frame();
  EXPECT_EQ(rt.audio().lastPlayed(), "start");
  EXPECT_EQ(rt.audio().playedCount(), 1);
}

TEST_F(CarRayControlTest, CastsFiveUnitsStraightDownPastItsOwnBody) {
  build();
  groundBelow(true);
  // Drops queries made while the scene loaded, so the size check below counts this frame's ray
  // alone.
  world->clearRaycastQueries();
  rt.frame();
  ASSERT_EQ(world->raycastQueries().size(), 1u);
  const auto& q = world->raycastQueries()[0];
  EXPECT_TRUE(near(q.origin, car->transform().position()));
  EXPECT_TRUE(near(q.direction, sg::Vector3::down()));
  EXPECT_FLOAT_EQ(q.maxDistance, 5.0f);
  // The ray starts at the car's own position, so without this body to ignore it could report the
  // car itself as the ground.
  EXPECT_EQ(q.ignore, body->body());
  EXPECT_FALSE(q.hitTriggers);
}

struct UprightCase {
  const char* name;
  bool groundWithinRay;
  bool wheel0Grounded;
  bool inAir;
  float slerp;  // share of the way to upright in one frame; 0: untouched
};

// In these cases carInAir follows the ray alone. Wheel 0 matters only when the ray finds nothing:
// off the ground it lets the air correction run, on the ground it holds the correction back.
class CarRayControlUpright : public CarRayControlTest, public ::testing::WithParamInterface<UprightCase> {};

TEST_P(CarRayControlUpright, EasesTowardUprightKeepingHeading) {
  const UprightCase& c = GetParam();
  const sg::Vector3 tilted{40.0f, 70.0f, 20.0f};
  build(tilted);
  groundBelow(c.groundWithinRay);
  world->setGrounded(wheel0->wheel(), c.wheel0Grounded);
  const sg::Quaternion before = body->rotation();
  rt.frame();  // set-up and one update, no physics step yet
  EXPECT_EQ(assist->carInAir, c.inAir);
  // Upright means pitch 40 and roll 20 gone while heading 70 stays.
  const sg::Quaternion upright = sg::Quaternion::fromEuler(0.0f, 70.0f, 0.0f);
  const sg::Quaternion expected = c.slerp > 0.0f ? sg::slerp(before, upright, c.slerp) : before;
  EXPECT_LT(sg::angle(body->rotation(), expected), 0.01f);
}

// At a share of 0.3 per frame, 0.7 to the power of 60 of the tilt is left, far below the
// tolerance. The heading is taken from the result itself, so this test judges pitch and roll and
// says nothing about heading.
TEST_F(CarRayControlTest, KeepsPullingUntilPitchAndRollAreGone) {
  build({35.0f, 120.0f, -25.0f});
  groundBelow(true);
  rt.frames(60);
  const sg::Vector3 e = body->rotation().toEuler();
  EXPECT_LT(sg::angle(body->rotation(), sg::Quaternion::fromEuler(0.0f, e.y, 0.0f)), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarRayControlUpright,
                         ::testing::Values(
                             // Ground under the car: a firm pull upright.
                             UprightCase{"OnGround", true, true, false, 0.3f},
                             UprightCase{"OnGroundWheelsLifted", true, false, false, 0.3f},
                             // Flying with wheel 0 off the ground: the air correction.
                             UprightCase{"Flying", false, false, true, 0.31f},
                             // Nothing below but wheel 0 still on a ramp edge: no correction this frame.
                             UprightCase{"LeavingARampEdge", false, true, true, 0.0f}),
                         [](const ::testing::TestParamInfo<UprightCase>& info) { return info.param.name; });

// The delay checked is 1.5 s: the doors are still open 89 frames after landing and shut after 91.
TEST_F(CarRayControlTest, DoorsOpenInTheAirAndClose15SecondsAfterLanding) {
  build();
  groundBelow(true);
  rt.frames(10);
  EXPECT_FALSE(animator->getBool("doorState"));
  groundBelow(false);
  rt.frames(20);
  EXPECT_TRUE(animator->getBool("doorState"));
  groundBelow(true);
  rt.frames(89);  // 1.48 s after the last airborne frame
  EXPECT_TRUE(animator->getBool("doorState"));
  rt.frames(2);  // 1.52 s
  EXPECT_FALSE(animator->getBool("doorState"));
}

TEST_F(CarRayControlTest, HitPlaysSoundAndSparksAtEachContactPoint) {
  build();
  // Waits out the first half second of the level, in which hits make no sound and no sparks.
  seconds(1.0f);
  const int played = rt.audio().playedCount();
  hit(*rock, {{0.5f, 1.0f, 4.5f}, {-0.5f, 1.2f, 4.5f}});
  EXPECT_EQ(rt.audio().playedCount(), played + 1);
  EXPECT_EQ(rt.audio().lastPlayed(), "carHit");
  const auto spawned = sparks();
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_TRUE(near(spawned[0]->transform().position(), {0.5f, 1.0f, 4.5f}));
  EXPECT_TRUE(near(spawned[1]->transform().position(), {-0.5f, 1.2f, 4.5f}));
  EXPECT_LT(sg::angle(spawned[0]->transform().rotation(), sg::Quaternion::identity()), 1e-3f);

  seconds(1.9f);
  EXPECT_EQ(sparks().size(), 2u);
  seconds(0.2f);
  EXPECT_TRUE(sparks().empty()) << "sparks go 2 s after they appear";
}

// The refused hit does not restart the wait. The third hit comes about 0.6 s after the first but
// only 0.2 s after the refused one, and it is heard. The first spark lives 2 s, so it is still
// there to make the count 2.
TEST_F(CarRayControlTest, SecondHitWithinHalfASecondIsSilentAndSparkless) {
  build();
  seconds(1.0f);
  const int played = rt.audio().playedCount();
  hit(*rock, {{0.0f, 1.0f, 4.5f}});
  seconds(0.4f);
  hit(*rock, {{0.0f, 1.0f, 4.5f}, {0.3f, 1.0f, 4.5f}});
  EXPECT_EQ(rt.audio().playedCount(), played + 1);
  EXPECT_EQ(sparks().size(), 1u);

  seconds(0.2f);  // 0.6 s after the first: heard again
  hit(*rock, {{0.0f, 1.0f, 4.5f}});
  EXPECT_EQ(rt.audio().playedCount(), played + 2);
  EXPECT_EQ(sparks().size(), 2u);
}

TEST_F(CarRayControlTest, HitOnTheLevelStartIsSilentUntilHalfASecondPassed) {
  build();
  rt.frame();
  const int played = rt.audio().playedCount();
  hit(*rock, {{0.0f, 1.0f, 4.5f}});
  EXPECT_EQ(rt.audio().playedCount(), played);
  EXPECT_TRUE(sparks().empty());
}

// The rock and the finish are built alike except for name and place, and two contact points would
// give two sparks on the rock.
TEST_F(CarRayControlTest, FinishHitSoundsButThrowsNoSparks) {
  build();
  seconds(1.0f);
  const int played = rt.audio().playedCount();
  hit(*finish, {{0.0f, 1.0f, 49.5f}, {0.4f, 1.0f, 49.5f}});
  EXPECT_EQ(rt.audio().playedCount(), played + 1);
  EXPECT_EQ(rt.audio().lastPlayed(), "carHit");
  EXPECT_TRUE(sparks().empty());
}

}  // namespace
