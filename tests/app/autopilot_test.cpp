// The whole game driven by the autopilot, against a fixed hash of the drive.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "app/autopilot.h"
#include "app/host.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle_kit/kit_car_controller.h"
#include "progress/prefs_keys.h"
#include "race/game_manager.h"
#include "stunt/car.h"

namespace {

uint64_t mix(uint64_t h, float v) { return (h ^ std::bit_cast<uint32_t>(v)) * 1099511628211ull; }

// Ten seconds of Level1 with every component running: the car's pose after every frame.
uint64_t driveLevel1() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::Host host(o);
  sg::Runtime& rt = host.runtime();
  std::string error;
  EXPECT_TRUE(rt.scenes().loadNow("Level1", &error)) << error;
  app::Autopilot pilot;
  uint64_t h = 1469598103934665603ull;
  for (int f = 0; f < 600; ++f) {
    pilot.beforeFrame(rt);
    rt.frame();
    const Car* car = Car::Static.get();
    if (car == nullptr) continue;
    const sg::Vector3 p = car->transform().position();
    const sg::Quaternion q = car->transform().rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h = mix(h, v);
  }
  EXPECT_NE(Car::Static.get(), nullptr);
  return h;
}

// Like the physics world's golden hash, for the game on top of it: a change of flags, packages or
// game code that alters the drive is noticed. Re-record it only on purpose, saying why here.
// Re-recorded when rotations already of unit length stopped being divided by their length again
// (the last bits of a few rotations per step no longer change, so the drive differs in them).
// The desktop and the browser build both give it; it did not move when the game's own float
// functions took the C library's place.
constexpr uint64_t kLevel1DriveGoldenHash = 1449015769374194752ull;

TEST(AutopilotDrive, Level1GivesItsGoldenHash) { EXPECT_EQ(driveLevel1(), kLevel1DriveGoldenHash); }

// Ten seconds of the race's "Level 3" with its first vehicle: the vehicle's body after every frame.
uint64_t driveRace() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::Host host(o);
  sg::Runtime& rt = host.runtime();
  rt.prefs().setInt(keys::kSelectedLevel, 3);
  rt.prefs().setInt(keys::kSelectedCar, 0);
  std::string error;
  EXPECT_TRUE(rt.scenes().loadNow("GamePlay", &error)) << error;
  app::Autopilot pilot;
  uint64_t h = 1469598103934665603ull;
  int frames = 0;
  for (int f = 0; f < 600; ++f) {
    pilot.beforeFrame(rt);
    rt.frame();
    const GameManager* m = rt.scenes().findObjectOfType<GameManager>();
    const sg::GameObject* v = m ? m->currentVehicle() : nullptr;
    const sg::KitCarController* kit = v ? v->getComponent<sg::KitCarController>() : nullptr;
    const sg::Rigidbody* rb = kit ? kit->body() : nullptr;
    if (rb == nullptr) continue;
    const sg::Vector3 p = rb->transform().position();
    const sg::Quaternion q = rb->transform().rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h = mix(h, v);
    ++frames;
  }
  EXPECT_GT(frames, 500) << "the race had a vehicle for most of the drive";
  return h;
}

// The race's drive on its road mesh, where the wheels' rays meet triangles rather than boxes.
// Re-record it only on purpose, saying why here.
// Re-recorded when the game's own float functions (src/platform/libm) took the C library's place,
// one trigonometry for the desktop and the browser build: both give it. Re-recorded when the
// floor pan's contact with a road triangle it rests on came from the separating axes of the box
// and the triangle (its deepest point under the face) instead of GJK.
constexpr uint64_t kRaceDriveGoldenHash = 17670567334160133269ull;

TEST(AutopilotDrive, RaceGivesItsGoldenHash) { EXPECT_EQ(driveRace(), kRaceDriveGoldenHash); }

// The checkpoint race's second level, from the start to past the finish, with the race autopilot
// at the wheel: the vehicle's pose after every frame.
uint64_t driveRaceLevel2() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::Host host(o);
  sg::Runtime& rt = host.runtime();
  rt.prefs().setInt(keys::kSelectedLevel, 2);
  rt.prefs().setInt(keys::kSelectedCar, 0);
  std::string error;
  EXPECT_TRUE(rt.scenes().loadNow("GamePlay", &error)) << error;
  app::Autopilot pilot;
  uint64_t h = 1469598103934665603ull;
  for (int f = 0; f < 25 * 60; ++f) {
    pilot.beforeFrame(rt);
    rt.frame();
    const GameManager* race = rt.scenes().findObjectOfType<GameManager>();
    const sg::GameObject* vehicle = race ? race->currentVehicle() : nullptr;
    if (vehicle == nullptr) continue;
    const sg::Vector3 p = vehicle->transform().position();
    const sg::Quaternion q = vehicle->transform().rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h = mix(h, v);
  }
  const GameManager* race = rt.scenes().findObjectOfType<GameManager>();
  EXPECT_TRUE(race != nullptr && race->finishTime() > 0) << "the race did not finish";
  return h;
}

// The desktop and the browser build drive this race alike to the last bit: the game computes its
// sines, arc tangents, powers and the like itself (src/platform/libm), for Bullet too, where the
// two platforms' C libraries differ in the last bits of some results and the race with them.
// Recorded when the game's own float functions took the place of the C library's; re-recorded
// when the floor pan's contact with a road triangle it rests on came from the separating axes of
// the box and the triangle instead of GJK.
constexpr uint64_t kRaceLevel2DriveGoldenHash = 10457527782318449566ull;

TEST(AutopilotDrive, RaceLevel2GivesItsGoldenHash) { EXPECT_EQ(driveRaceLevel2(), kRaceLevel2DriveGoldenHash); }

}  // namespace
