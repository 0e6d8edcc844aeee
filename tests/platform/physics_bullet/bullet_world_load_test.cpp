// A scene that heaps a thousand rigid bodies into one spot: every two of them overlap, half a
// million pairs. The game must play it in bounded time and memory, and the heap must still stand
// on the level's floor.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/assets/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "support/in_child.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int kBodies = 1000;

// A 50 m floor whose top is at y = -0.5 and kBodies unit boxes all centred on the origin.
std::string heapScene() {
  std::string text = R"({"objects": [{"name": "Floor", "position": [0, -1, 0],)"
                     R"( "components": [{"type": "BoxCollider", "fields": {"size": [50, 1, 50]}}]})";
  for (int i = 0; i < kBodies; ++i) {
    text += R"(, {"name": "Box)" + std::to_string(i) +
            R"(", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})";
  }
  return text + "]}";
}

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(BulletWorldLoad, AThousandOverlappingBodiesPlaySixtyFramesInBoundedTimeAndMemory) {
  const std::string failure = sg::test::inChild([]() -> std::string {
    const long before = peakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    sg::Runtime rt(nullptr);
    rt.log().setEcho(false);
    rt.setPhysics(sg::makePhysicsSystem(rt));
    const std::string text = heapScene();
    rt.scenes().setSceneList({"Heap"});
    rt.scenes().setBuilder([&text](sg::Services& r, const std::string& name, int index, std::string& error) {
      return sg::Assets("").buildSceneFromText(r, name, index, text, "heap", error);
    });
    std::string error;
    if (!rt.scenes().loadNow("Heap", &error)) return "the scene did not load: " + error;
    rt.frames(60);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long grownMb = (peakKilobytes() - before) / 1024;

    std::string out;
    // The figures come from bench/physics_load_bench.cpp; this only catches a return to the
    // quadratic pile-up (14 s and 2 GB), with room for a slow, shared machine.
    if (!kSanitized && seconds > 5.0) out += "60 frames took " + std::to_string(seconds) + " s; ";
    if (!kSanitized && grownMb > 200) out += "the heap took " + std::to_string(grownMb) + " MB; ";
    int fallen = 0;
    for (int i = 0; i < kBodies; ++i) {
      const sg::GameObject* o = rt.scenes().find("Box" + std::to_string(i));
      if (o == nullptr) return "Box" + std::to_string(i) + " is gone";
      if (o->transform().position().y < -0.1f) ++fallen;
    }
    if (fallen > 0) out += std::to_string(fallen) + " boxes fell through the floor";
    return out;
  });
  EXPECT_EQ(failure, "");
}

}  // namespace
