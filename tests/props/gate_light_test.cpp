/*
 * Takes one light through both ways a gate can count, inside a single in-memory scene. The first
 * frame must leave the beam dark, the switch-off comes between frames, and the second frame must
 * give the beam its glow and colour and start the sparks.
 */
#include "props/gate_light.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

// A gate lights up once, when it has counted: its sensor switched off (a stunt gate) or the
// checkpoint itself switched off (a race gate), and only then.
TEST(GateLight, LightsUpOnceTheGateHasCounted) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  rt.scenes().registerScene("Course", [](sg::Scene&) {});
  ASSERT_TRUE(rt.scenes().loadNow("Course"));
  sg::Scene& s = *rt.scenes().activeScene();
  // The second pass adds objects with the same names beside those of the first, so everything is
  // reached through the pointers made here, not by name.
  for (const bool switchObject : {false, true}) {
    SCOPED_TRACE(switchObject ? "the checkpoint switched off" : "its sensor switched off");
    sg::GameObject* checkpoint = s.createObject("CheckPoint1");
    auto* sensor = checkpoint->addComponent<sg::BoxCollider>();
    sensor->setTrigger(true);
    sg::GameObject* look = s.createObject("CheckPoint1Look");
    auto* beam = s.createObject("Beam", look)->addComponent<sg::Renderer>();
    auto* sparks = s.createObject("Sparks", look)->addComponent<sg::ParticleSystem>();
    // The sparks are kept silent until the gate counts, so that isPlaying at the end shows the
    // light started its burst.
    sparks->playOnAwake = false;
    sparks->stop();
    auto* light = look->addComponent<GateLight>();
    light->gate = checkpoint;
    light->lights = {beam};
    light->burst = sparks;
    rt.frame();
    EXPECT_FALSE(light->lit());
    EXPECT_TRUE(beam->material.empty());
    if (switchObject)
      checkpoint->setActive(false);
    else
      sensor->setEnabled(false);
    rt.frame();
    EXPECT_TRUE(light->lit());
    EXPECT_EQ(beam->material, "glow");
    EXPECT_EQ(beam->color, light->litColor);
    EXPECT_TRUE(sparks->isPlaying());
  }
}

}  // namespace
