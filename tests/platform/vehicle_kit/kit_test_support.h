#pragma once
// Kit vehicles from the game's own templates on Bullet, in a scene built in code: a ground, and
// whatever else a test puts in it.
#include <functional>
#include <memory>
#include <string>

#include "app/host.h"
#include "platform/assets/assets.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics_components.h"
#include "platform/vehicle_kit/kit_car_controller.h"

namespace sg::test {

struct KitWorld {
  std::unique_ptr<app::Host> host;
  Scene* scene = nullptr;

  explicit KitWorld(std::function<void(Scene&)> build = {}) {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    o.fps = 1.0 / Time::kFixedDeltaTime;  // one frame is one physics step
    host = std::make_unique<app::Host>(o);
    rt().scenes().registerScene("KitTest", [build](Scene& s) {
      if (build) build(s);
    });
    rt().scenes().loadNow("KitTest");
    scene = rt().scenes().activeScene();
  }
  Runtime& rt() { return host->runtime(); }

  // A static box (a trigger volume when asked); its collider is set up before it is switched on.
  GameObject* ground(const std::string& name, Vector3 centre, Vector3 size, const std::string& tag = "Untagged",
                     bool trigger = false) {
    GameObject* g = scene->createObject(name);
    g->setActive(false);
    g->setTag(tag);
    g->transform().setPosition(centre);
    auto* box = g->addComponent<BoxCollider>();
    box->setSize(size);
    box->setTrigger(trigger);
    g->setActive(true);
    return g;
  }

  GameObject* vehicle(const std::string& templateName, Vector3 at, Quaternion rot = {}) {
    return rt().assets()->instantiate(*scene, templateName, at, rot);
  }
};

}  // namespace sg::test
