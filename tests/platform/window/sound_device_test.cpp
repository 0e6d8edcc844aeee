// The sound device on SDL's dummy audio driver: sources' loops start, follow the game's stops and
// leave with their scene; one-shots get a voice of their own.
#include "platform/window/sound_device.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

struct Sound : ::testing::Test {
  sg::Runtime rt{sg::PrefsStore::inMemory()};
  std::unique_ptr<sg::SoundDevice> device;
  sg::AudioSource* engine = nullptr;
  sg::AudioSource* oneShots = nullptr;

  void SetUp() override {
    // Set explicitly: the tests never wait for, or make, real sound.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    rt.log().setEcho(false);
    std::string error;
    device = sg::SoundDevice::open(rt, SG_ASSET_DIR "/audio", error);
    ASSERT_TRUE(device) << error;
    rt.scenes().registerScene("Level", [this](sg::Scene& s) {
      engine = s.createObject("CarEngine")->addComponent<sg::AudioSource>();
      engine->playOnAwake = false;
      engine->loop = true;
      engine->clip = sg::AudioClip{"engine", 2.0f};
      oneShots = s.createObject("OneShot")->addComponent<sg::AudioSource>();
      oneShots->playOnAwake = false;
    });
    rt.scenes().registerScene("Other", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Level"));
    rt.frame();
  }
  void TearDown() override { device.reset(); }
};

TEST_F(Sound, LoopsFollowTheirSourcesAndOneShotsGetAVoice) {
  device->update(rt);
  EXPECT_EQ(device->voices(), 0) << "nothing plays yet";
  engine->play();
  device->update(rt);
  EXPECT_EQ(device->voices(), 1);
  engine->pitch = 0.6f;  // the car slows down: the same voice, at another rate
  device->update(rt);
  EXPECT_EQ(device->voices(), 1);
  oneShots->playOneShot(sg::AudioClip{"click", 0.2f});
  EXPECT_EQ(device->voices(), 2);
  engine->stop();
  device->update(rt);
  EXPECT_EQ(device->voices(), 1) << "the loop stops; the click plays on";
  engine->play();
  device->update(rt);
  ASSERT_TRUE(rt.scenes().loadNow("Other"));
  device->update(rt);
  EXPECT_LE(device->voices(), 1) << "the engine loop left with its scene";
}

// The clips of what plays, in channel order.
std::vector<std::string> clips(const sg::SoundDevice& d) {
  std::vector<std::string> out;
  for (const auto& v : d.playing()) out.push_back(v.clip);
  return out;
}

TEST_F(Sound, AOneShotPlaysItsOwnClipOnlyNotItsSourcesClip) {
  // The source has a clip of its own (a designer's default) that nothing plays.
  oneShots->clip = sg::AudioClip{"engine", 2.0f};
  device->update(rt);
  oneShots->playOneShot(sg::AudioClip{"click", 0.2f});
  device->update(rt);
  EXPECT_EQ(clips(*device), std::vector<std::string>{"click"});
  oneShots->play();  // its own clip, asked for
  device->update(rt);
  EXPECT_EQ(device->voices(), 2);
}

TEST_F(Sound, TheListenerVolumeReachesEveryVoiceAtOnceOneShotsIncluded) {
  engine->play();
  device->update(rt);
  oneShots->playOneShot(sg::AudioClip{"click", 0.2f});
  ASSERT_EQ(device->voices(), 2);
  for (const auto& v : device->playing()) EXPECT_EQ(v.volume, MIX_MAX_VOLUME) << v.clip;
  // The sound switch turns everything off within the frame: no device update in between.
  rt.audio().setListenerVolume(0.0f);
  for (const auto& v : device->playing()) EXPECT_EQ(v.volume, 0) << v.clip << " still heard";
  // A one-shot started in the same frame, before the device's update, is silent too.
  oneShots->playOneShot(sg::AudioClip{"claps", 0.5f});
  ASSERT_EQ(device->voices(), 3);
  for (const auto& v : device->playing()) EXPECT_EQ(v.volume, 0) << v.clip << " still heard";
  rt.audio().setListenerVolume(1.0f);
  for (const auto& v : device->playing()) EXPECT_EQ(v.volume, MIX_MAX_VOLUME) << v.clip;
}

TEST_F(Sound, AClipWithoutAFileStaysSilent) {
  engine->clip = sg::AudioClip{"no-such-clip", 1.0f};
  engine->play();
  device->update(rt);
  EXPECT_EQ(device->voices(), 0);
}

}  // namespace
