// Bodies heaped into one spot: past the budget of moving pairs, further pairs of moving bodies pass
// through each other, but none passes through the level. (What a thousand of them cost in time and
// memory, and that they all stand, is measured by bench/physics_load_bench.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "platform/assets/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

// Every two of them overlap: 44,850 pairs of moving bodies, twenty times what the budget takes,
// enough that pairs with the floor come after the budget is full.
constexpr int kBodies = 300;

// A 50 m floor 1 m thick, its top at y = -0.5, and kBodies unit boxes all centred on the origin.
std::string heapScene() {
  std::string text = R"({"objects": [{"name": "Floor", "position": [0, -1, 0],)"
                     R"( "components": [{"type": "BoxCollider", "fields": {"size": [50, 1, 50]}}]})";
  for (int i = 0; i < kBodies; ++i) {
    text += R"(, {"name": "Box)" + std::to_string(i) +
            R"(", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})";
  }
  return text + "]}";
}

TEST(BulletWorldLoad, AHeapPastThePairBudgetStillStandsOnTheFloor) {
  sg::Runtime rt(nullptr);
  rt.log().setEcho(false);
  rt.setPhysics(sg::makePhysicsSystem(rt));
  const std::string text = heapScene();
  rt.scenes().setSceneList({"Heap"});
  rt.scenes().setBuilder([&text](sg::Services& r, const std::string& name, int index, std::string& error) {
    return sg::Assets("").buildSceneFromText(r, name, index, text, "heap", error);
  });
  std::string error;
  ASSERT_TRUE(rt.scenes().loadNow("Heap", &error)) << error;
  rt.frames(40);
  int fallen = 0;
  for (int i = 0; i < kBodies; ++i) {
    const sg::GameObject* o = rt.scenes().find("Box" + std::to_string(i));
    ASSERT_NE(o, nullptr) << "Box" << i;
    // Under the heap's weight a box may sink into the floor for a while; it must not drop out
    // below the floor's bottom (y = -1.5).
    if (o->transform().position().y < -1.5f) ++fallen;
  }
  EXPECT_EQ(fallen, 0) << "boxes fell through the floor";
}

}  // namespace
