#pragma once
// A runtime with the scripted physics backend and a scene built in code, for the car's assist
// and camera components.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_scripted/scripted_world.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace assist_test {

inline bool near(const sg::Vector3& a, const sg::Vector3& b, float eps = 1e-4f) { return (a - b).magnitude() <= eps; }

class PhysicsSceneTest : public ::testing::Test {
 protected:
  PhysicsSceneTest() {
    rt.log().setEcho(false);
    auto w = std::make_unique<sg::ScriptedPhysicsWorld>();
    world = w.get();
    rt.setPhysics(std::make_unique<sg::PhysicsSystem>(rt, std::move(w)));
  }

  // Registers and loads a scene made by `fill`; bodies and wheels exist afterwards.
  sg::Scene& load(std::function<void(sg::Scene&)> fill, const std::string& name = "Level1") {
    rt.scenes().registerScene(name, std::move(fill));
    std::string error;
    EXPECT_TRUE(rt.scenes().loadNow(name, &error)) << error;
    physics().sync();
    return *rt.scenes().activeScene();
  }

  sg::PhysicsSystem& physics() { return *sg::PhysicsSystem::of(rt); }

  // Frames until the next physics step has run (one at most per frame at 60 frames per second).
  void runOneStep() {
    const int before = world->stepCount();
    while (world->stepCount() == before) rt.frame();
  }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::ScriptedPhysicsWorld* world = nullptr;
};

}  // namespace assist_test
