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
constexpr uint64_t kRaceDriveGoldenHash = 16729481542066139989ull;

TEST(AutopilotDrive, RaceGivesItsGoldenHash) { EXPECT_EQ(driveRace(), kRaceDriveGoldenHash); }

}  // namespace
