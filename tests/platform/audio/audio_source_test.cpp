// A host may run without an audio service (a build without sound): sources then play silently
// instead of reaching through an empty slot.
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

TEST(AudioSource, PlaysSilentlyWhereTheHostHasNoAudioService) {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  rt.log().setEcho(false);
  sg::AudioSource* source = nullptr;
  rt.scenes().registerScene("Level", [&](sg::Scene& s) {
    source = s.createObject("Horn")->addComponent<sg::AudioSource>();
    source->playOnAwake = false;
    source->clip = sg::AudioClip{"horn", 1.0f};
  });
  ASSERT_TRUE(rt.scenes().loadNow("Level"));
  rt.frame();
  source->play();
  EXPECT_FLOAT_EQ(source->audibleVolume(), 1.0f) << "with the service the listener hears it";

  rt.withdraw<sg::Audio>(&rt.audio());
  EXPECT_EQ(source->audio(), nullptr);
  source->playOneShot(sg::AudioClip{"click", 0.2f});
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->audibleVolume(), 0.0f) << "nobody listens";
  EXPECT_EQ(rt.audio().playedCount(), 0) << "the withdrawn service heard nothing";
  rt.frame();
}

}  // namespace
