// What the checkpoint race costs on top of the physics: ten seconds of "Level 3" at 60 fps with
// the race autopilot holding the pedals and the joystick (kit vehicle, kit camera, race manager
// and popups, the level template with its checkpoints, coins and fire), against our physics
// alone replaying the very same world and calls, and against stock Bullet stepping the same world
// with the same inputs. The race start (loading the level template, spawning the vehicle) is
// setup on every side and is not timed. The harness and its counters are in
// bench/drive_bench_support.h.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/drive_bench_support.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/vehicle_kit/kit_car_controller.h"
#include "progress/prefs_keys.h"
#include "race/game_manager.h"

namespace {

constexpr int kLevel = 3;

bench::DriveLevel race() {
  bench::DriveLevel level;
  level.name = "the race";
  level.minDistance = 60.0f;
  // The first vehicle, as a player starting the race the first time: the scene and its first
  // frame, in which the race starts (the level template is read and built, the vehicle spawned).
  level.load = [](sg::Runtime& rt, std::string* error) {
    rt.prefs().deleteAll();
    rt.prefs().setInt(keys::kSelectedLevel, kLevel);
    rt.prefs().setInt(keys::kSelectedCar, 0);
    if (!rt.scenes().loadNow("GamePlay", error)) return false;
    rt.frame();
    return true;
  };
  level.vehicle = [](sg::Runtime& rt) {
    const GameManager* m = rt.scenes().findObjectOfType<GameManager>();
    const sg::GameObject* v = m ? m->currentVehicle() : nullptr;
    const sg::KitCarController* kit = v ? v->getComponent<sg::KitCarController>() : nullptr;
    return bench::vehicleOf(rt, kit ? kit->body() : nullptr);
  };
  return level;
}

const bool registered = bench::registerDriveBenchmark("RaceLevel", race, 30);

}  // namespace

BENCHMARK_MAIN();
