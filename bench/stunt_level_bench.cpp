// What the game's components cost on top of the physics in a real drive: ten seconds of Level1 at
// 60 fps with the autopilot at the wheel (car on Bullet with all its components, HUD, cameras),
// against our physics alone replaying the very same world and calls, and against stock Bullet
// stepping the same world with the same inputs. The harness and its counters are in
// bench/drive_bench_support.h.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/drive_bench_support.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "stunt/car.h"

namespace {

bench::DriveLevel level1() {
  bench::DriveLevel level;
  level.name = "Level1";
  level.minDistance = 20.0f;
  level.load = [](sg::Runtime& rt, std::string* error) {
    rt.prefs().deleteAll();
    if (!rt.scenes().loadNow("Level1", error)) return false;
    rt.frame();
    return true;
  };
  level.vehicle = [](sg::Runtime& rt) {
    Car* car = Car::Static.get();
    return bench::vehicleOf(rt, car ? car->m_rigidBody.get() : nullptr);
  };
  return level;
}

const bool registered = bench::registerDriveBenchmark("StuntLevel", level1, 30);

}  // namespace

BENCHMARK_MAIN();
