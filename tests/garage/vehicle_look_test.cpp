#include "garage/vehicle_look.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

// The vehicle a garage shows is the one its levels' vehicle wears: each garage remembers the
// look of its shown display for its kind of level, and a vehicle without a remembered look keeps
// its own.
TEST(VehicleLook, TheLevelsVehicleWearsWhatItsGarageShowed) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  GarageLook::stuntLook.clear();
  GarageLook::raceLook.clear();
  rt.scenes().registerScene("Garage", [](sg::Scene& s) {
    sg::GameObject* garage = s.createObject("Garage");
    auto* look = garage->addComponent<GarageLook>();
    look->slot = "stunt";
    for (int k = 0; k < 3; ++k) {
      sg::GameObject* d = s.createObject("Player" + std::to_string(k), garage);
      d->setActive(k == 2);
      look->displays.emplace_back(d);
      look->meshes.push_back("player" + std::to_string(k));
    }
  });
  rt.scenes().registerScene("Level", [](sg::Scene& s) {
    for (const char* slot : {"stunt", "race"}) {
      sg::GameObject* car = s.createObject(slot);
      auto* skin = car->addComponent<VehicleSkin>();
      skin->slot = slot;
      auto* model = s.createObject("Model", car)->addComponent<sg::Renderer>();
      model->mesh = "own";
      skin->model = model;
    }
  });
  ASSERT_TRUE(rt.scenes().loadNow("Garage"));
  rt.frame();
  EXPECT_EQ(GarageLook::stuntLook, "player2");
  EXPECT_TRUE(GarageLook::raceLook.empty());
  ASSERT_TRUE(rt.scenes().loadNow("Level"));
  rt.frame();
  sg::Scene& level = *rt.scenes().activeScene();
  EXPECT_EQ(level.find("stunt/Model")->getComponent<sg::Renderer>()->mesh, "player2");
  EXPECT_EQ(level.find("race/Model")->getComponent<sg::Renderer>()->mesh, "own") << "no race garage was seen";
  GarageLook::stuntLook.clear();
}

}  // namespace
