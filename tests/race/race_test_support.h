#pragma once
// The real race scene on Bullet with the game's assets: "GamePlay" with its level template and
// kit vehicle, stepped one physics step per frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/host.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle_kit/kit_camera.h"
#include "platform/vehicle_kit/kit_car_controller.h"
#include "progress/prefs_keys.h"
#include "race/game_manager.h"
#include "race/game_ui_controller.h"

namespace race_test {

struct RaceFixture : ::testing::Test {
  std::unique_ptr<app::Host> host;

  void SetUp() override {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    o.fps = 1.0 / sg::Time::kFixedDeltaTime;
    host = std::make_unique<app::Host>(o);
    rt().scenes().registerScene("MainMenu", [](sg::Scene&) {});
  }
  sg::Runtime& rt() { return host->runtime(); }

  // Loads the race at a level, with a vehicle, and lets the vehicle land on the road.
  void race(int level = 1, int car = 0, int settleFrames = 60) {
    rt().prefs().setInt(keys::kSelectedLevel, level);
    rt().prefs().setInt(keys::kSelectedCar, car);
    std::string error;
    ASSERT_TRUE(rt().scenes().loadNow("GamePlay", &error)) << error;
    rt().frames(settleFrames);
  }
  GameManager& manager() { return *rt().scenes().findObjectOfType<GameManager>(); }
  GameUiController& ui() { return *rt().scenes().findObjectOfType<GameUiController>(); }
  sg::KitCamera& camera() { return *rt().scenes().findObjectOfType<sg::KitCamera>(); }
  sg::GameObject* vehicle() { return manager().currentVehicle(); }
  sg::Rigidbody* body() { return vehicle() ? vehicle()->getComponent<sg::Rigidbody>() : nullptr; }
  sg::GameObject* object(const std::string& path) { return rt().scenes().findAny(path); }
  bool shown(const std::string& path) {
    sg::GameObject* o = object(path);
    return o && o->activeInHierarchy();
  }

  // A static trigger volume named and tagged as a level's objects are, around the vehicle.
  sg::GameObject* volumeAtVehicle(const std::string& name, const std::string& tag = "Untagged") {
    sg::GameObject* o = rt().scenes().activeScene()->createObject(name);
    o->setActive(false);  // set up before the physics sees it
    o->setTag(tag);
    o->transform().setPosition(vehicle()->transform().position() + sg::Vector3(0, 0.5f, 0));
    auto* box = o->addComponent<sg::BoxCollider>();
    box->setSize({4, 3, 6});
    box->setTrigger(true);
    o->setActive(true);
    return o;
  }
};

}  // namespace race_test
