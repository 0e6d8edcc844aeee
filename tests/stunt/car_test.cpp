/*
 * Runs a Car in a small level on scripted physics and checks its driving, boost, contacts,
 * checkpoints, respawn and end of run. load() builds the level, publishes the HUD and input
 * through their Static pointers and runs the first frame; a test then sets speed, input or energy,
 * calls step() or touch(), and reads back wheels, body, HUD and sound. Within a step the car
 * drives first and contacts arrive afterwards, so what a contact changes can be overwritten by the
 * next step. Car::checkPointCount is static and outlives a scene, so tests that need a certain
 * count set it after load().
 */
#include "stunt/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/math/math_util.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_scripted/scripted_world.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/scene3d/components.h"
#include "stunt/game_controller.h"
#include "stunt/ingame_ui_control.h"
#include "stunt/input_controller.h"

namespace {

using Kind = sg::PhysicsEvent::Kind;

// Counts the advertisement notification that follows the end of a run.
class AdListener : public sg::Component {};

// A stunt level built in code on the scripted physics backend. One frame is exactly one physics
// step. The HUD, the input and the sound controller are present but their own hooks are off, so
// every value the car reads is the one the test sets.
struct CarFixture : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::ScriptedPhysicsWorld* world = nullptr;

  Car* car = nullptr;
  sg::Rigidbody* rb = nullptr;
  sg::BoxCollider* carBox = nullptr;
  std::vector<sg::WheelCollider*> wheels;
  std::vector<sg::GameObject*> tyres;
  sg::ParticleSystem* fire = nullptr;
  sg::Camera* camera = nullptr;
  Zor_IngameUiControl* hud = nullptr;
  sg::GameObject* gameOverMenu = nullptr;
  InputController* in = nullptr;
  SoundController* sound = nullptr;
  sg::AudioSource* nitrousLoop = nullptr;
  GameController* gc = nullptr;
  std::vector<sg::GameObject*> checkpoints;
  std::vector<sg::BoxCollider*> gates;
  sg::BoxCollider* bounds = nullptr;
  sg::BoxCollider* container = nullptr;
  sg::BoxCollider* startingLocation = nullptr;
  sg::BoxCollider* finishLine = nullptr;
  sg::BoxCollider* wall = nullptr;

  // Level design of this car.
  float accelerate = 0.5f;
  // build() reads these switches and accelerate, so a test or derived fixture must set them before
  // load(); a later change has no effect on a level that is already built.
  bool withCheckpoints = true;
  bool withInput = true;

  void SetUp() override {
    rt.log().setEcho(false);
    // A step is 0.02 s, so 50 frames make one second here. The frame counts in the tests below
    // rest on this.
    rt.setFrameTime(sg::Time::kFixedDeltaTime);
    auto scripted = std::make_unique<sg::ScriptedPhysicsWorld>();
    // The physics system takes ownership on the next line; this plain pointer is kept so that
    // tests can still script poses, ground contact and events.
    world = scripted.get();
    rt.setPhysics(std::make_unique<sg::PhysicsSystem>(rt, std::move(scripted)));
    rt.audio().addClip({"CheckPoint", 1.0f});
    rt.scenes().registerScene("Level1", [this](sg::Scene& s) { build(s); });
  }

  void build(sg::Scene& s) {
    // A test may load the level twice. Without clearing, the lists would keep pointers to the
    // previous scene's objects in front, and wheels[0] would be a wheel of the old car.
    wheels.clear();
    tyres.clear();
    checkpoints.clear();
    gates.clear();

    sg::GameObject* camObject = s.createObject("Main Camera");
    camObject->setTag("MainCamera");
    camera = camObject->addComponent<sg::Camera>();
    camera->fieldOfView = 60.0f;

    sg::GameObject* hudObject = s.createObject("HUD");
    gameOverMenu = s.createObject("GameOver", hudObject);
    // Starts hidden, so an active menu in a test means that the end of the run was reported.
    gameOverMenu->setActive(false);
    hud = hudObject->addComponent<Zor_IngameUiControl>();
    hud->gameendmenuparent = gameOverMenu;
    hud->nitrousEnergy = 1.0f;
    // Gives a drain of 30 / 300 = 0.1 per second of boost, or 0.002 per step. A full tank
    // therefore lasts through the shorter boost tests.
    hud->nitrousReduceCount = 30.0f;
    hud->chancesCount = 3;
    hud->setEnabled(false);

    sg::GameObject* soundObject = s.createObject("Sound");
    sound = soundObject->addComponent<SoundController>();
    sg::AudioSource* oneShots = s.createObject("OneShots", soundObject)->addComponent<sg::AudioSource>();
    sound->audioSources = {oneShots, oneShots};
    sound->ClipsName = {"CheckPoint"};
    sound->Clips = {sg::AudioClip{"CheckPoint", 1.0f}};
    nitrousLoop = s.createObject("NitrousLoop", soundObject)->addComponent<sg::AudioSource>();
    sound->nitrousBG = nitrousLoop;

    if (withInput) {
      in = s.createObject("Input")->addComponent<InputController>();
      in->setEnabled(false);
    }

    sg::GameObject* registry = s.createObject("GameController");
    gc = registry->addComponent<GameController>();
    sg::GameObject* holder = s.createObject("Checkpoints");
    // Moves the checkpoints away from the origin, so world and local positions differ: Respawn1
    // has local z 40 and stands at (100, 1, 40) in the world. The holder is not turned, so local
    // and world rotations stay equal.
    holder->transform().setLocalPosition({100.0f, 0.0f, 0.0f});
    const sg::Vector3 poses[] = {{0, 1, 0}, {0, 1, 40}, {0, 2, 80}};
    for (int k = 0; k < 3; ++k) {
      sg::GameObject* cp = s.createObject("Respawn" + std::to_string(k), holder);
      cp->transform().setLocalPosition(poses[k]);
      cp->transform().setLocalRotation(sg::Quaternion::fromEuler(0.0f, 30.0f * static_cast<float>(k), 0.0f));
      checkpoints.push_back(cp);
      // Without checkpoints the objects still exist in the scene; only the controller's list stays
      // empty.
      if (withCheckpoints) gc->checkPoints.emplace_back(cp);
    }

    // Level boxes get no Rigidbody, tag or script. Apart from the trigger flag they differ in name
    // alone, so the names decide how the car treats them; renaming a box here changes what a test
    // checks.
    auto staticBox = [&](const std::string& name, bool trigger) {
      auto* c = s.createObject(name)->addComponent<sg::BoxCollider>();
      c->setTrigger(trigger);
      return c;
    };
    bounds = staticBox("WorldBounds", false);
    container = staticBox("Container (12)", false);
    startingLocation = staticBox("StartingLocation", false);
    finishLine = staticBox("LevelFinish", false);
    wall = staticBox("Wall", false);
    gates.push_back(staticBox("CheckPoint1", true));
    gates.push_back(staticBox("CheckPoint2", true));
    gates.push_back(staticBox("CheckPoint3", true));

    sg::GameObject* carObject = s.createObject("Car");
    carObject->setTag("Player");
    rb = carObject->addComponent<sg::Rigidbody>();
    rb->setMass(1200.0f);
    carBox = carObject->addComponent<sg::BoxCollider>();
    sg::GameObject* com = s.createObject("COM", carObject);
    com->transform().setLocalPosition({0.0f, -0.4f, 0.2f});
    fire = s.createObject("Fire", carObject)->addComponent<sg::ParticleSystem>();
    car = carObject->addComponent<Car>();
    car->centerOfMass = com;
    car->fire = fire;
    const sg::Vector3 corners[] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    for (int k = 0; k < 4; ++k) {
      sg::GameObject* w = s.createObject("Wheel" + std::to_string(k), carObject);
      w->transform().setLocalPosition(corners[k]);
      wheels.push_back(w->addComponent<sg::WheelCollider>());
      tyres.push_back(s.createObject("Tyre" + std::to_string(k), carObject));
      car->wheelColliders[static_cast<std::size_t>(k)] = wheels.back();
      car->tireMeshes[static_cast<std::size_t>(k)] = tyres.back();
    }
    car->maxTorque = 50.0f;
    car->brakeForce = 120.0f;
    car->accelerate = accelerate;
    car->speedLimit = 20.0f;
    car->startAngle = 30.0f;
    car->End = 10.0f;
    // Maps 0 to 20 m/s onto 0 to 1, and that share moves the steer angle from startAngle 30 to End
    // 10. At 5 m/s the share is 0.25, which gives 25 degrees at full input.
    car->steerCurve = sg::AnimationCurve::linear(0.0f, 0.0f, 20.0f, 1.0f);
    car->speedBoostChange = 0.1f;
  }

  // Loads the level and runs its first frame (set-up and one physics step).
  void load() {
    ASSERT_TRUE(rt.scenes().loadNow("Level1"));
    // Set by hand because the hooks of both components are switched off, and before the first
    // frame because the car already needs them in that frame's physics step.
    Zor_IngameUiControl::Static = hud;
    if (in != nullptr) InputController::Static = in;
    rt.frame();
  }

  void step(int n = 1) { rt.frames(n); }

  // Bodies are filled in only for colliders that have one, so for a level box that side stays
  // unset. Contact points are given for ContactBegin alone; ends and triggers carry none.
  sg::PhysicsEvent event(Kind kind, sg::Collider& self, sg::Collider& other) {
    sg::PhysicsEvent e;
    e.kind = kind;
    e.self = self.userData();
    e.other = other.userData();
    if (self.attachedRigidbody() != nullptr) e.selfBody = self.attachedRigidbody()->body();
    if (other.attachedRigidbody() != nullptr) e.otherBody = other.attachedRigidbody()->body();
    if (kind == Kind::ContactBegin) e.points.push_back({carBox->transform().position(), sg::Vector3::up()});
    return e;
  }
  // The car and `other` touch (reported from both sides) in the next physics step.
  void touch(Kind kind, sg::Collider& other) {
    // The second event is addressed to the other collider, so the car must react to the pair once:
    // a crash takes one chance, not two.
    world->queueEvent(event(kind, *carBox, other));
    world->queueEvent(event(kind, other, *carBox));
    step();
  }

  // Measured from +Z toward +X in degrees, so +Z is 0 and +X is 90. The result wraps at 180, which
  // is harmless for the turns of a degree or less compared here.
  float heading() const {
    const sg::Vector3 f = car->transform().forward();
    return std::atan2(f.x, f.z) * sg::kRad2Deg;
  }
  float forwardSpeed() const { return sg::dot(rb->velocity(), car->transform().forward()); }
  // Reads a field through its registered name. The caller picks the member of the value that fits
  // the type: s holds the name of a referenced object, f a number and b a flag.
  sg::Value field(const char* name) const { return sg::TypeRegistry::instance().find<Car>()->field(name)->get(car); }
  // Counts only lines equal to the whole text, so a changed message gives 0.
  int logCount(const std::string& line) {
    int n = 0;
    for (const auto& l : rt.log().lines()) n += l == line ? 1 : 0;
    return n;
  }
};

// ---- set-up and tyres -----------------------------------------------------------------------

TEST_F(CarFixture, SetUpFindsBodyCameraAndCentreOfMass) {
  load();
  EXPECT_EQ(Car::Static.get(), car);
  EXPECT_EQ(car->m_rigidBody.get(), rb);
  const sg::Vector3 com = rb->centerOfMass();
  EXPECT_FLOAT_EQ(com.y, -0.4f);
  EXPECT_FLOAT_EQ(com.z, 0.2f);
  EXPECT_EQ(field("carCam").s, "Main Camera");
  EXPECT_FLOAT_EQ(static_cast<float>(field("originalCamFov").f), 60.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(field("TargetCameraFov").f), 75.0f);
}

TEST_F(CarFixture, TyresFollowTheWheelPosesEveryFrame) {
  load();
  // Each wheel gets its own x and its own angle (0, 10, 20 and 30 degrees), so a tyre that took
  // the pose of another wheel would show.
  for (std::size_t k = 0; k < 4; ++k)
    world->setWheelPose(wheels[k]->wheel(), {static_cast<float>(k), 0.4f, 2.0f},
                        sg::Quaternion::fromEuler(10.0f * static_cast<float>(k), 0.0f, 0.0f));
  step();
  for (std::size_t k = 0; k < 4; ++k) {
    const sg::Vector3 p = tyres[k]->transform().position();
    EXPECT_FLOAT_EQ(p.x, static_cast<float>(k)) << k;
    EXPECT_FLOAT_EQ(p.y, 0.4f) << k;
    EXPECT_FLOAT_EQ(p.z, 2.0f) << k;
    EXPECT_LT(sg::angle(tyres[k]->transform().rotation(),
                        sg::Quaternion::fromEuler(10.0f * static_cast<float>(k), 0.0f, 0.0f)),
              0.01f)
        << k;
  }
}

// ---- the boost --------------------------------------------------------------------------------

struct BoostCase {
  float energy;
  bool runs;
};

class BoostThresholdTest : public CarFixture, public ::testing::WithParamInterface<BoostCase> {};

// Covers one step with the boost requested, just below and above the energy limit. A refused boost
// must leave speed, energy, fire, sound and camera as they were, while steering and drive go on
// with factor 1.
TEST_P(BoostThresholdTest, BoostNeedsMoreThanATenth) {
  load();
  rb->setVelocity({0.0f, 0.0f, 5.0f});  // rolling: no low-speed kick
  in->HorizontalAxis = 1.0f;
  in->isbooster = true;
  hud->nitrousEnergy = GetParam().energy;
  step();
  const bool runs = GetParam().runs;
  EXPECT_EQ(car->boostervalue, runs ? 2 : 1);
  // The boost also lifts accelerate from the level's 0.5 to full throttle, which doubles the
  // torque once more below.
  EXPECT_FLOAT_EQ(car->accelerate, runs ? 1.0f : 0.5f);
  EXPECT_FLOAT_EQ(rb->velocity().z, runs ? 5.1f : 5.0f);
  // Drain: nitrousReduceCount / 300 per second of boosted physics time.
  EXPECT_FLOAT_EQ(hud->nitrousEnergy, runs ? GetParam().energy - 0.1f * 0.02f : GetParam().energy);
  EXPECT_EQ(fire->emissionEnabled, runs);
  EXPECT_EQ(nitrousLoop->enabled(), runs);
  EXPECT_FLOAT_EQ(camera->fieldOfView, runs ? sg::lerp(60.0f, 75.0f, 0.04f) : 60.0f);
  // The boost's gain of 0.1 m/s counts before the angle is worked out: 5.1 / 20 = 0.255 gives 24.9
  // degrees, doubled to 49.8. Without the boost it is 25.
  const float turn = sg::lerp(30.0f, 10.0f, (runs ? 5.1f : 5.0f) / 20.0f);
  EXPECT_NEAR(wheels[0]->steerAngle(), turn * (runs ? 2.0f : 1.0f), 1e-3f);
  EXPECT_FLOAT_EQ(wheels[1]->steerAngle(), wheels[0]->steerAngle());
  EXPECT_FLOAT_EQ(wheels[2]->steerAngle(), 0.0f) << "rear wheels never steer";
  // Torque is maxTorque × accelerate × boostervalue: 50 × 1 × 2 = 100 with the boost and 50 × 0.5
  // × 1 = 25 without.
  EXPECT_FLOAT_EQ(wheels[0]->motorTorque(), runs ? 100.0f : 25.0f);
  EXPECT_FLOAT_EQ(wheels[2]->motorTorque(), 0.0f) << "rear wheels are not driven";
}

// The comparison is strict: exactly 0.1 does not run, 0.1001 does.
INSTANTIATE_TEST_SUITE_P(Energy, BoostThresholdTest,
                         ::testing::Values(BoostCase{0.1f, false}, BoostCase{0.1001f, true}, BoostCase{0.0f, false},
                                           BoostCase{1.0f, true}));

TEST_F(CarFixture, HeldBoostRunsUntilTheTankIsDownToATenth) {
  load();
  rb->setVelocity({0.0f, 0.0f, 5.0f});
  hud->nitrousReduceCount = 300.0f;  // 0.02 per step
  hud->nitrousEnergy = 0.3f;
  in->isbooster = true;
  int boosted = 0;
  for (int k = 0; k < 20; ++k) {
    // The car decides on the energy it has before this step's drain, so the expectation needs the
    // old value.
    const float before = hud->nitrousEnergy;
    step();
    EXPECT_EQ(car->boostervalue == 2, before > 0.1f) << "step " << k << " at " << before;
    if (car->boostervalue == 2) ++boosted;
  }
  // From 0.3 down to 0.1 at 0.02 per step is ten steps; rounding in the repeated subtraction may
  // shift that by one.
  EXPECT_GE(boosted, 9);
  EXPECT_LE(boosted, 11);
  EXPECT_LE(hud->nitrousEnergy, 0.1f);
  // The last boosted step starts above 0.1 and takes 0.02, so it ends near 0.08 at the lowest.
  // Anything below 0.07 would mean draining went on without the boost.
  EXPECT_GT(hud->nitrousEnergy, 0.07f) << "the drain stops with the boost";
  EXPECT_TRUE(in->isbooster) << "the car stops boosting, the request stays";
  EXPECT_FALSE(fire->emissionEnabled);
  EXPECT_FALSE(nitrousLoop->enabled());
}

TEST_F(CarFixture, CameraZoomsBackAfterTheBoost) {
  load();
  rb->setVelocity({0.0f, 0.0f, 5.0f});
  in->isbooster = true;
  // Each step covers 0.04 of the way that is left to 75, so after 50 steps about 13 % of the 15
  // degrees remains and the view is near 73. The boost uses only 0.1 of the full tank, so it runs
  // throughout.
  step(50);
  const float zoomed = camera->fieldOfView;
  EXPECT_GT(zoomed, 70.0f);
  in->isbooster = false;
  step();
  // The way back uses the larger share 0.06, starting from wherever the zoom had got to.
  EXPECT_FLOAT_EQ(camera->fieldOfView, sg::lerp(zoomed, 60.0f, 0.06f));
}

// ---- drive torque and throttle ------------------------------------------------------------------

struct LimitCase {
  const char* label;
  float speedBefore;  // along the car's forward axis
  bool boost;
  float torque;  // on both front wheels
};

class SpeedLimitTest : public CarFixture, public ::testing::WithParamInterface<LimitCase> {};

// From the limit on, the torque becomes minus maxTorque without the accelerate factor: 50 × 0.5 =
// 25 just below 20.5 m/s, but -50 at it. The boost doubles either value.
TEST_P(SpeedLimitTest, ReverseTorqueFromTheLimitOn) {
  const LimitCase& c = GetParam();
  load();
  // 20.5, 20.25 and 0.25 have exact float values, so the sum meets the limit without rounding
  // error and the case really tests equality.
  car->speedLimit = 20.5f;
  car->speedBoostChange = 0.25f;  // 20.25 + 0.25 is exactly the limit
  rb->setVelocity({0.0f, 0.0f, c.speedBefore});
  in->isbooster = c.boost;
  step();
  EXPECT_FLOAT_EQ(wheels[0]->motorTorque(), c.torque);
  EXPECT_FLOAT_EQ(wheels[1]->motorTorque(), c.torque);
  EXPECT_FLOAT_EQ(wheels[2]->motorTorque(), 0.0f);
  EXPECT_FLOAT_EQ(wheels[3]->motorTorque(), 0.0f);
}

// BoostReachesLimit starts below the limit and still gets -100, so the boost's gain is added
// before the speed is compared.
INSTANTIATE_TEST_SUITE_P(Limits, SpeedLimitTest,
                         ::testing::Values(LimitCase{"BelowLimit", 20.49f, false, 50.0f * 0.5f},
                                           LimitCase{"AtLimit", 20.5f, false, -50.0f},
                                           LimitCase{"AboveLimit", 30.0f, false, -50.0f},
                                           LimitCase{"BoostBelowLimit", 10.0f, true, 100.0f},
                                           LimitCase{"BoostReachesLimit", 20.25f, true, -100.0f},
                                           LimitCase{"Reversing", -3.0f, false, 25.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

// One step of the throttle rules from a given accelerate, forward speed and steering input.
struct ThrottleCase {
  const char* label;
  float accelerate;
  float speed;
  float steer;
  bool grounded;
  float speedAfter;
  float turnDegrees;  // heading change this step
  bool clearsFront;   // motor and brake of the front wheels set to 0
};

class ThrottleTest : public CarFixture, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(ThrottleTest, ThrottleRules) {
  const ThrottleCase& c = GetParam();
  accelerate = c.accelerate;
  load();
  // load() has already run one step of the throttle rules, which may have kicked the car, so the
  // speed is set afterwards and the starting heading is read only then.
  rb->setVelocity({0.0f, 0.0f, c.speed});
  in->HorizontalAxis = c.steer;
  world->setGrounded(wheels[0]->wheel(), c.grounded);
  // 7 is just a mark: a brake that still reads 7 was not touched, one that reads 0 was cleared.
  for (sg::WheelCollider* w : wheels) w->setBrakeTorque(7.0f);
  const float headingBefore = heading();
  step();
  EXPECT_NEAR(rb->velocity().z, c.speedAfter, 1e-5f);
  EXPECT_NEAR(heading() - headingBefore, c.turnDegrees, 1e-3f);
  EXPECT_FLOAT_EQ(wheels[0]->brakeTorque(), c.clearsFront ? 0.0f : 7.0f);
  EXPECT_FLOAT_EQ(wheels[1]->brakeTorque(), c.clearsFront ? 0.0f : 7.0f);
  EXPECT_FLOAT_EQ(wheels[2]->brakeTorque(), 7.0f) << "rear brakes are left alone";
  if (c.clearsFront) {
    EXPECT_FLOAT_EQ(wheels[0]->motorTorque(), 0.0f);
  }
}

// ReverseCrawling is grounded but keeps its 0.5 m/s, so the stop needs both ground under wheel 0
// and enough speed. At rest, half and full throttle give the same kick, but only full throttle
// turns the car.
INSTANTIATE_TEST_SUITE_P(Rules, ThrottleTest,
                         ::testing::Values(
                             // Reverse rules: a third of the input, opposite way; grounded and rolling: stopped.
                             ThrottleCase{"ReverseRollingGrounded", -0.5f, 5.0f, 1.0f, true, 0.0f, -1.0f / 3.0f, false},
                             ThrottleCase{"ReverseRollingAirborne", -0.5f, 5.0f, 1.0f, false, 5.0f, -1.0f / 3.0f,
                                          false},
                             ThrottleCase{"ReverseCrawling", -0.5f, 0.5f, -1.0f, true, 0.5f, 1.0f / 3.0f, false},
                             // Coasting: the front wheels' torques are cleared.
                             ThrottleCase{"CoastAtRest", 0.0f, 0.0f, 1.0f, true, 0.0f, 0.0f, true},
                             ThrottleCase{"CoastRolling", 0.0f, 5.0f, 1.0f, true, 5.0f, 0.0f, true},
                             // Low-speed kick of 1 m/s, no turning on the spot below full throttle.
                             ThrottleCase{"HalfThrottleAtRest", 0.5f, 0.0f, 1.0f, true, 1.0f, 0.0f, false},
                             ThrottleCase{"HalfThrottleRolling", 0.5f, 5.0f, 1.0f, true, 5.0f, 0.0f, false},
                             // Full throttle at rest: the kick and one degree of turn per step at full input.
                             ThrottleCase{"FullThrottleAtRestRight", 1.0f, 0.0f, 1.0f, true, 1.0f, 1.0f, false},
                             ThrottleCase{"FullThrottleAtRestLeft", 1.0f, 0.0f, -1.0f, true, 1.0f, -1.0f, false},
                             ThrottleCase{"FullThrottleRolling", 1.0f, 5.0f, 1.0f, true, 5.0f, 0.0f, false},
                             // Between 0 and 0.1: no rule applies.
                             ThrottleCase{"Creep", 0.05f, 0.0f, 1.0f, true, 0.0f, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A kick on every step would give 3 m/s after three steps. The first one brings the car to 1 m/s,
// and from there the low-speed rule no longer applies.
TEST_F(CarFixture, KickStopsOnceTheCarRollsAtOneMetrePerSecond) {
  accelerate = 1.0f;
  load();
  rb->setVelocity({});
  step(3);
  EXPECT_FLOAT_EQ(forwardSpeed(), 1.0f);
}

TEST_F(CarFixture, MotorPitchFollowsThrottleAndSpeed) {
  load();
  rb->setVelocity({0.0f, 0.0f, 1.5f});
  step();
  // Works out as 0.5 × (0.5 + 1) = 0.75. At 30 m/s the same formula gives 0.5 × 11 = 5.5, which is
  // cut to 1.
  EXPECT_FLOAT_EQ(sound->pichvolume, sg::clamp(0.5f * (1.5f / 3.0f + 1.0f), -1.0f, 1.0f));
  rb->setVelocity({0.0f, 0.0f, 30.0f});
  step();
  EXPECT_FLOAT_EQ(sound->pichvolume, 1.0f) << "clamped";
}

// ---- contacts ---------------------------------------------------------------------------------

TEST_F(CarFixture, CrashCostsAChanceAndRespawnsUntilRearmed) {
  load();
  // Must follow load(), since loading a level sets the count back to 0.
  Car::checkPointCount = 1;
  rb->setVelocity({0.0f, 0.0f, 8.0f});
  in->HorizontalAxis = 1.0f;
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(hud->chancesCount, 2);
  EXPECT_FALSE(car->doOnce);
  // The body is held on the checkpoint until the landing releases it.
  EXPECT_TRUE(rb->kinematic());
  EXPECT_FLOAT_EQ(rb->velocity().z, 0.0f);
  EXPECT_FLOAT_EQ(car->transform().position().z, 40.0f) << "on checkpoint 1";
  EXPECT_FLOAT_EQ(hud->nitrousEnergy, 1.0f);

  // A second crash before re-arming: only the momentary front steer angle changes.
  Car::checkPointCount = 2;
  // Half a tank makes a second respawn visible, because a respawn fills the tank to 1.
  hud->nitrousEnergy = 0.5f;
  in->HorizontalAxis = -1.0f;
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(hud->chancesCount, 2);
  EXPECT_FLOAT_EQ(car->transform().position().z, 40.0f);
  EXPECT_FLOAT_EQ(hud->nitrousEnergy, 0.5f);
  EXPECT_FLOAT_EQ(wheels[0]->steerAngle(), -0.1f);
  EXPECT_FLOAT_EQ(wheels[1]->steerAngle(), -0.1f);

  // The landing 0.1 s after the respawn arms it again.
  step(10);
  EXPECT_FALSE(rb->kinematic());
  EXPECT_TRUE(car->doOnce);
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(hud->chancesCount, 1);
  EXPECT_FLOAT_EQ(car->transform().position().z, 80.0f) << "on checkpoint 2";
}

// scoreAdded is the score after the contact, counted from a fresh level's 0.
struct ArmCase {
  const char* label;
  Kind kind;
  int otherIndex;  // 0 container, 1 starting location, 2 wall
  bool arms;
  int scoreAdded;
};

class ArmingTest : public CarFixture, public ::testing::WithParamInterface<ArmCase> {};

// The first crash disarms the car and the last one shows whether the contact between them armed it
// again: chances go 3, 2, 1 if it did and stay at 2 if not. The three contacts come in successive
// steps, too soon for the landing after 0.1 s to arm the car instead.
TEST_P(ArmingTest, ArmingContacts) {
  const ArmCase& c = GetParam();
  load();
  touch(Kind::ContactBegin, *bounds);
  ASSERT_FALSE(car->doOnce);
  sg::BoxCollider* others[] = {container, startingLocation, wall};
  touch(c.kind, *others[c.otherIndex]);
  EXPECT_EQ(car->doOnce, c.arms);
  EXPECT_EQ(hud->ingamescore, c.scoreAdded);
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(hud->chancesCount, c.arms ? 1 : 2);
}

// A container arms the car both when contact begins and when it ends, and only the end scores. The
// starting location arms at the beginning alone.
INSTANTIATE_TEST_SUITE_P(Contacts, ArmingTest,
                         ::testing::Values(ArmCase{"ContainerBegins", Kind::ContactBegin, 0, true, 0},
                                           ArmCase{"ContainerEnds", Kind::ContactEnd, 0, true, 1},
                                           ArmCase{"StartingLocationBegins", Kind::ContactBegin, 1, true, 0},
                                           ArmCase{"StartingLocationEnds", Kind::ContactEnd, 1, false, 0},
                                           ArmCase{"WallBegins", Kind::ContactBegin, 2, false, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// A score or gate count set (or run) up to the top of the int range stays there, and a chance
// count at the bottom stays at the bottom.
TEST_F(CarFixture, CountersStopAtTheEndsOfTheirRange) {
  load();
  // Gates do not count in the first second, so the gate below would otherwise leave the counter
  // alone for the wrong reason.
  step(60);
  // Going past either end of an int is undefined behaviour in C++, so each counter has to stop
  // there instead of wrapping.
  hud->ingamescore = std::numeric_limits<int>::max();
  Car::checkPointCount = std::numeric_limits<int>::max();
  hud->chancesCount = std::numeric_limits<int>::min();
  touch(Kind::ContactEnd, *container);
  touch(Kind::TriggerEnter, *gates[0]);
  EXPECT_EQ(hud->ingamescore, std::numeric_limits<int>::max());
  EXPECT_EQ(Car::checkPointCount, std::numeric_limits<int>::max());
  // Comes after the check of checkPointCount, because the crash respawns the car and a respawn
  // lowers the count to the last checkpoint's index.
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(hud->chancesCount, std::numeric_limits<int>::min());
}

TEST_F(CarFixture, EveryContactJoltsTheFrontWheelsToATenthOfTheInput) {
  load();
  rb->setVelocity({0.0f, 0.0f, 5.0f});
  in->HorizontalAxis = 1.0f;
  // The step steers normally first and the contact then sets 0.1 × input, so the small angle is
  // what remains when touch() returns.
  touch(Kind::ContactBegin, *wall);
  EXPECT_FLOAT_EQ(wheels[0]->steerAngle(), 0.1f);
  EXPECT_FLOAT_EQ(wheels[1]->steerAngle(), 0.1f);
  step();
  EXPECT_GT(wheels[0]->steerAngle(), 1.0f) << "the next step steers again";
}

TEST_F(CarFixture, FinishBrakesAllWheelsAndStopsTheCar) {
  load();
  rb->setVelocity({0.0f, 0.0f, 12.0f});
  // Boosts first, so that fire and loop sound are running and the finish has something to switch
  // off.
  in->isbooster = true;
  step();
  ASSERT_TRUE(fire->emissionEnabled);
  touch(Kind::ContactBegin, *finishLine);
  EXPECT_TRUE(hud->finishHandled());
  EXPECT_FALSE(car->enabled());
  EXPECT_FLOAT_EQ(rb->velocity().z, 0.0f);
  EXPECT_FLOAT_EQ(sound->pichvolume, 0.0f);
  EXPECT_FALSE(fire->emissionEnabled);
  EXPECT_FALSE(nitrousLoop->enabled());
  // Later steps cannot change the braked state.
  rb->setVelocity({0.0f, 0.0f, 3.0f});
  // In a running car -1 opens the game-over menu at the next step; after the finish it must stay
  // closed.
  hud->chancesCount = -1;
  step(5);
  // Covers the rear wheels too, whose brakes the throttle rules leave alone.
  for (sg::WheelCollider* w : wheels) {
    EXPECT_FLOAT_EQ(w->brakeTorque(), 1200.0f);
    EXPECT_FLOAT_EQ(w->motorTorque(), 0.0f);
  }
  EXPECT_FLOAT_EQ(sound->pichvolume, 0.0f);
  EXPECT_FALSE(gameOverMenu->activeSelf()) << "a finished car reports no end of chances";
}

// The finished car is switched off, yet its contacts still reach it: a crash volume after the
// finish still costs a chance.
TEST_F(CarFixture, AFinishedCarStillTakesItsContacts) {
  load();
  touch(Kind::ContactBegin, *finishLine);
  ASSERT_FALSE(car->enabled());
  const int chances = hud->chancesCount;
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(hud->chancesCount, chances - 1);
}

// ---- checkpoints and respawn ------------------------------------------------------------------

struct GateCase {
  const char* label;
  int framesBetween;  // between the first counted gate and the next one
  bool counted;
};

class GateTest : public CarFixture, public ::testing::WithParamInterface<GateCase> {};

// The count, the switched-off gate and the sound belong together: a gate that comes too soon
// changes none of them.
TEST_P(GateTest, GatesCountAtMostOncePerSecond) {
  const GateCase& c = GetParam();
  load();
  step(60);  // 1.2 s into the level
  touch(Kind::TriggerEnter, *gates[0]);
  ASSERT_EQ(Car::checkPointCount, 1);
  EXPECT_FALSE(gates[0]->enabled()) << "a counted gate is switched off";
  EXPECT_EQ(rt.audio().lastPlayed(), "CheckPoint");
  const int played = rt.audio().playedCount();
  // touch() runs a step itself, so one less here puts the two gates exactly framesBetween steps
  // apart.
  step(c.framesBetween - 1);
  touch(Kind::TriggerEnter, *gates[1]);
  EXPECT_EQ(Car::checkPointCount, c.counted ? 2 : 1);
  EXPECT_EQ(gates[1]->enabled(), !c.counted);
  EXPECT_EQ(rt.audio().playedCount(), played + (c.counted ? 1 : 0));
}

// In seconds the gaps are 0.5, 0.98, 1.02 and 2. Exactly 50 frames is not covered, so the tests
// leave open which way a full second falls.
INSTANTIATE_TEST_SUITE_P(Gates, GateTest,
                         ::testing::Values(GateCase{"HalfASecond", 25, false}, GateCase{"JustUnderASecond", 49, false},
                                           GateCase{"JustOverASecond", 51, true}, GateCase{"TwoSeconds", 100, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// An ignored gate stays switched on, which is what lets a later pass through it count.
TEST_F(CarFixture, GateInTheFirstSecondIsNotCountedAndIgnoredGateCountsLater) {
  load();
  touch(Kind::TriggerEnter, *gates[0]);
  EXPECT_EQ(Car::checkPointCount, 0);
  EXPECT_TRUE(gates[0]->enabled());
  step(60);
  touch(Kind::TriggerEnter, *gates[0]);
  EXPECT_EQ(Car::checkPointCount, 1);
}

TEST_F(CarFixture, OnlyCheckPointTriggersCount) {
  load();
  step(60);
  // The event is queued as a trigger although the wall is a solid box, so the kind of event alone
  // must not be enough to count.
  touch(Kind::TriggerEnter, *wall);
  EXPECT_EQ(Car::checkPointCount, 0);
  EXPECT_TRUE(wall->enabled());
}

// placedOn is both the index of the checkpoint the car lands on and the value the counter must
// have afterwards.
struct RespawnCase {
  int count;
  int placedOn;
};

class RespawnTest : public CarFixture, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(RespawnTest, RespawnByNamedMessageClampsToTheLastCheckpoint) {
  load();
  Car::checkPointCount = GetParam().count;
  hud->nitrousEnergy = 0.2f;
  rb->setVelocity({3.0f, 0.0f, 9.0f});
  // Goes through the message name instead of a direct call, so renaming the method without its
  // registration makes this return false.
  EXPECT_TRUE(car->gameObject().sendMessage("ResetCarStateToStart"));
  const int k = GetParam().placedOn;
  EXPECT_EQ(Car::checkPointCount, k);
  const sg::Vector3 p = car->transform().position();
  const sg::Vector3 expected = checkpoints[static_cast<std::size_t>(k)]->transform().position();
  EXPECT_FLOAT_EQ(p.x, expected.x);
  EXPECT_FLOAT_EQ(p.y, expected.y);
  EXPECT_FLOAT_EQ(p.z, expected.z);
  EXPECT_LT(
      sg::angle(car->transform().rotation(), checkpoints[static_cast<std::size_t>(k)]->transform().localRotation()),
      0.01f);
  EXPECT_TRUE(rb->kinematic());
  EXPECT_FALSE(car->doOnce);
  EXPECT_FLOAT_EQ(hud->nitrousEnergy, 1.0f);
  EXPECT_FLOAT_EQ(rb->velocity().magnitude(), 0.0f);
  step(10);
  EXPECT_FALSE(rb->kinematic()) << "it drops from the checkpoint";
  EXPECT_TRUE(car->doOnce);
  EXPECT_FLOAT_EQ(car->transform().position().x, expected.x) << "the body took the new pose";
}

// The list holds three checkpoints, so the last index is 2 and a count of 7 is brought down to it.
INSTANTIATE_TEST_SUITE_P(Counts, RespawnTest,
                         ::testing::Values(RespawnCase{0, 0}, RespawnCase{1, 1}, RespawnCase{2, 2}, RespawnCase{7, 2}));

TEST_F(CarFixture, LandingStopsAllMotors) {
  load();
  rb->setVelocity({0.0f, 0.0f, 5.0f});
  step();
  ASSERT_NE(wheels[0]->motorTorque(), 0.0f);
  car->ResetCarStateToStart();
  // Calls the landing directly instead of waiting 0.1 s for it. No physics step runs in between or
  // afterwards, so the zero torques come from the landing itself and not from the driving rules.
  sg::TypeRegistry::call(*car, "FallDowntoGround");
  for (sg::WheelCollider* w : wheels) EXPECT_FLOAT_EQ(w->motorTorque(), 0.0f);
  EXPECT_FALSE(rb->kinematic());
}

TEST_F(CarFixture, NewLevelLoadStartsFromTheFirstCheckpoint) {
  load();
  step(60);
  touch(Kind::TriggerEnter, *gates[0]);
  // Leaves 1.2 s between the gates so that the second one counts as well.
  step(60);
  touch(Kind::TriggerEnter, *gates[1]);
  ASSERT_EQ(Car::checkPointCount, 2);
  // Rebuilds the scene, so car, hud and gates point to new objects from here on, while the static
  // count has to be reset by the load.
  load();  // the level again
  EXPECT_EQ(Car::checkPointCount, 0);
  car->ResetCarStateToStart();
  EXPECT_FLOAT_EQ(car->transform().position().z, 0.0f);
  EXPECT_FLOAT_EQ(car->transform().position().x, 100.0f);
}

// ---- end of chances ---------------------------------------------------------------------------

struct ChancesCase {
  int chances;
  bool ends;
};

class ChancesTest : public CarFixture, public ::testing::WithParamInterface<ChancesCase> {};

// Checks that the end is reported once: the menu opens, the car stops, and a single advertisement
// notification follows later.
TEST_P(ChancesTest, RunEndsOnceBelowZero) {
  load();
  int adCalls = 0;
  auto* listener = car->gameObject().scene()->createObject("AdListener")->addComponent<AdListener>();
  Zor_IngameUiControl::showAdsOnFinish.add(*listener, [&](sg::Object*, const stunt::EventArgs*) { ++adCalls; });
  hud->chancesCount = GetParam().chances;
  rb->setVelocity({0.0f, 0.0f, 5.0f});
  step();
  EXPECT_EQ(gameOverMenu->activeSelf(), GetParam().ends);
  if (GetParam().ends) {
    EXPECT_FLOAT_EQ(rb->velocity().z, 0.0f);
  }
  // Closes the menu by hand while the chances stay below zero, so a second report would open it
  // again.
  gameOverMenu->setActive(false);
  rb->setVelocity({0.0f, 0.0f, 5.0f});
  // 80 steps are 1.6 s, long enough for the delayed notification and for a repeated one to show up
  // in adCalls.
  step(80);  // the ad notification follows each report after 1 s
  EXPECT_FALSE(gameOverMenu->activeSelf()) << "reported at most once";
  EXPECT_EQ(adCalls, GetParam().ends ? 1 : 0);
  EXPECT_EQ(field("checkedChances").b, GetParam().ends);
  // The event is static and the handler holds adCalls by reference, so it is taken off before that
  // local goes away.
  Zor_IngameUiControl::showAdsOnFinish.remove(*listener);
}

// A count of 0 still lets the car drive on; the run ends only below it.
INSTANTIATE_TEST_SUITE_P(Chances, ChancesTest,
                         ::testing::Values(ChancesCase{1, false}, ChancesCase{0, false}, ChancesCase{-1, true},
                                           ChancesCase{-3, true}));

TEST_F(CarFixture, LosingTheLastChanceByCrashEndsTheRun) {
  load();
  hud->chancesCount = 0;
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(hud->chancesCount, -1);
  // The crash is handled after this step's check of the chances, so the -1 is first seen one step
  // later.
  EXPECT_FALSE(gameOverMenu->activeSelf()) << "reported by the next physics step";
  step();
  EXPECT_TRUE(gameOverMenu->activeSelf());
}

// ---- what the scene forgot --------------------------------------------------------------------

struct NoCheckpointsFixture : CarFixture {
  // The constructor runs before SetUp() and load(), so the switch is in place when the scene is
  // built.
  NoCheckpointsFixture() { withCheckpoints = false; }
};

TEST_F(NoCheckpointsFixture, EmptyCheckpointListLogsOnceAndStaysPut) {
  load();
  car->transform().setPosition({5.0f, 1.0f, 7.0f});
  step();
  touch(Kind::ContactBegin, *bounds);
  step(10);
  // Asks for a second respawn after the one from the crash, yet the message may be in the log only
  // once.
  car->ResetCarStateToStart();
  step(10);
  EXPECT_EQ(logCount("Car: no checkpoints to respawn on"), 1);
  EXPECT_EQ(rt.log().lines().size(), 1u);
  const sg::Vector3 p = car->transform().position();
  EXPECT_FLOAT_EQ(p.x, 5.0f);
  EXPECT_FLOAT_EQ(p.z, 7.0f);
  EXPECT_EQ(hud->chancesCount, 2) << "the crash still costs its chance";
  EXPECT_FALSE(rb->kinematic()) << "and the car lands where it is";
}

struct NoInputFixture : CarFixture {
  NoInputFixture() { withInput = false; }
};

TEST_F(NoInputFixture, MissingDriverInputLogsOnceAndStaysPut) {
  // With an input, full throttle at rest would kick the car to 1 m/s, so a speed of 0 below shows
  // that the driving rules did not run.
  accelerate = 1.0f;
  load();
  rb->setVelocity({});
  step(20);
  EXPECT_EQ(logCount("Car: no driver input in the scene; staying put"), 1);
  // Counts the whole log, so neither the 21 steps so far nor another missing object may have added
  // a line.
  EXPECT_EQ(rt.log().lines().size(), 1u);
  EXPECT_FLOAT_EQ(rb->velocity().magnitude(), 0.0f);
  for (sg::WheelCollider* w : wheels) EXPECT_FLOAT_EQ(w->motorTorque(), 0.0f);
  touch(Kind::ContactBegin, *wall);  // contacts need the input too: no crash
  EXPECT_EQ(rt.log().lines().size(), 1u);
}

TEST_F(CarFixture, MissingHudLogsOnceAndStaysPut) {
  load();
  // Taken away after load(), which publishes the HUD itself. The first step has thus run normally,
  // and the car must cope with losing the HUD midway.
  Zor_IngameUiControl::Static = nullptr;
  car->accelerate = 1.0f;
  rb->setVelocity({});
  step(20);
  // A crash volume normally takes a chance from the HUD; here the contact has to pass without one.
  touch(Kind::ContactBegin, *bounds);
  EXPECT_EQ(logCount("Car: no HUD in the scene; staying put"), 1);
  EXPECT_FLOAT_EQ(rb->velocity().magnitude(), 0.0f);
}

}  // namespace
