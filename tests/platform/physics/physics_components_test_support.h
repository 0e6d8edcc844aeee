#pragma once
// The physics components on a scripted world (nothing moves unless the test says so) for the
// component tests: a runtime with the world installed, a car body with two wheels, and a
// listener that notes every contact and trigger callback.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_scripted/scripted_world.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace physics_test {

inline bool near(const sg::Vector3& a, const sg::Vector3& b, float eps = 1e-4f) { return (a - b).magnitude() <= eps; }

inline std::string str(const sg::Vector3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

inline std::vector<std::string> heard;

// Notes every contact and trigger callback as "who:what:otherName:otherTag"; can be told to
// destroy something or change the scene from inside the callback.
class PhysicsListener : public sg::Component {
 public:
  enum class Action { None, DestroyOwnObject, DestroyOther, LoadSceneLater, LoadSceneNow };
  std::string label;  // default: the object's name
  Action action = Action::None;
  std::vector<sg::ContactPoint3> contacts;

  void onCollisionEnter(const sg::Collision& c) override {
    contacts = c.contacts;
    note("enter", *c.other);
    act(*c.other);
  }
  void onCollisionExit(const sg::Collision& c) override { note("exit", *c.other); }
  sg::Handle<sg::Collider> lastTrigger;  // a copy kept past the callback
  void onTriggerEnter(const sg::Handle<sg::Collider>& other) override {
    lastTrigger = other;
    note("trigger", other->gameObject());
    act(other->gameObject());
  }
  void onTriggerExit(const sg::Handle<sg::Collider>& other) override { note("untrigger", other->gameObject()); }

 private:
  void note(const char* what, const sg::GameObject& other) {
    heard.push_back((label.empty() ? gameObject().name() : label) + ":" + what + ":" + other.name() + ":" +
                    other.tag());
  }
  // Last thing in every callback: `this` may be gone afterwards.
  void act(sg::GameObject& other) {
    switch (action) {
      case Action::None:
        break;
      case Action::DestroyOwnObject:
        gameObject().scene()->destroyNow(gameObject());
        break;
      case Action::DestroyOther:
        other.scene()->destroyNow(other);
        break;
      case Action::LoadSceneLater:
        scenes().loadScene("Empty");
        break;
      case Action::LoadSceneNow:
        scenes().loadNow("Empty");
        break;
    }
  }
};

// A runtime on the scripted world: nothing moves unless the test says so.
class ScriptedPhysicsTest : public ::testing::Test {
 public:
  ScriptedPhysicsTest() {
    heard.clear();
    rt.log().setEcho(false);
    auto w = std::make_unique<sg::ScriptedPhysicsWorld>();
    world = w.get();
    sys = &sg::installPhysics(rt, std::move(w));
    rt.scenes().registerScene("Empty", [](sg::Scene&) {});
  }

  sg::Scene& load(std::function<void(sg::Scene&)> fill, const std::string& name = "Level") {
    rt.scenes().registerScene(name, std::move(fill));
    std::string error;
    EXPECT_TRUE(rt.scenes().loadNow(name, &error)) << error;
    sys->sync();
    return *rt.scenes().activeScene();
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }

  void runOneStep() {
    const int before = world->stepCount();
    while (world->stepCount() == before) rt.frame();
  }

  // Shapes of a body as enabled flags; a body has no shape past the last one.
  std::vector<bool> shapesOf(sg::BodyId body, std::size_t upTo = 6) const {
    std::vector<bool> out;
    for (std::size_t k = 0; k < upTo; ++k) out.push_back(world->isShapeEnabled(body, k));
    while (!out.empty() && !out.back()) out.pop_back();
    return out;
  }

  // The two events a touching pair makes, first with `a` as self.
  void queuePair(sg::PhysicsEvent::Kind kind, sg::Collider& a, sg::Collider& b,
                 const std::vector<sg::ContactPoint>& pointsForA = {}) {
    for (auto [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
      sg::PhysicsEvent e;
      e.kind = kind;
      e.self = self->userData();
      e.other = other->userData();
      e.selfBody = sys->bodyOf(*self);
      e.otherBody = sys->bodyOf(*other);
      for (const sg::ContactPoint& p : pointsForA) e.points.push_back({p.point, self == &a ? p.normal : -p.normal});
      world->queueEvent(e);
    }
  }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  sg::ScriptedPhysicsWorld* world = nullptr;
  sg::PhysicsSystem* sys = nullptr;
};

class CarBodyTest : public ScriptedPhysicsTest {
 public:
  void SetUp() override {
    load([this](sg::Scene& s) {
      car = s.createObject("Car");
      car->transform().setPosition({0, 1, 0});
      rb = car->addComponent<sg::Rigidbody>();
      rb->setMass(1200.0f);
      car->addComponent<sg::BoxCollider>();
      roof = s.createObject("Roof", car);
      roof->transform().setLocalPosition({0, 1, 0});
      roofBox = roof->addComponent<sg::BoxCollider>();
      fl = makeWheel(s, "WheelFL", {-0.8f, 0, 1.2f});
      fr = makeWheel(s, "WheelFR", {0.8f, 0, 1.2f});
    });
  }

  sg::WheelCollider* makeWheel(sg::Scene& s, const char* name, const sg::Vector3& local) {
    sg::GameObject* w = s.createObject(name, car);
    w->transform().setLocalPosition(local);
    return w->addComponent<sg::WheelCollider>();
  }

  sg::GameObject* car = nullptr;
  sg::Rigidbody* rb = nullptr;
  sg::GameObject* roof = nullptr;
  sg::BoxCollider* roofBox = nullptr;
  sg::WheelCollider* fl = nullptr;
  sg::WheelCollider* fr = nullptr;
};

}  // namespace physics_test
