/*
 * Checks SoundController and SoundPlayTime through the audio sources they act on, the runtime's
 * log and its record of played clips. SoundFixture loads an empty scene, fills it with a
 * controller and its sources, and leaves each test to run frames where a pitch, a clip or a timer
 * has to advance. SoundPlayTimeFixture adds a fixed frame time, which turns waits in seconds into
 * frame numbers that can be compared exactly.
 */
#include "audio/sound_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace {

const sg::AudioClip kClick{"click", 0.2f};
const sg::AudioClip kLong{"long", 5.0f};

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.log().setEcho(false);
    // The scene has to be registered under its name before loadNow can find it; its builder is
    // empty because the tests add their objects afterwards.
    rt.scenes().registerScene("Sounds", [](sg::Scene&) {});
    ASSERT_TRUE(rt.scenes().loadNow("Sounds"));
  }
  sg::Scene& scene() { return *rt.scenes().activeScene(); }

  // Only a looping source gets a clip and plays on awake. A one-shot source stays silent until
  // something is played on it, so a test decides which of the two is busy.
  sg::AudioSource* source(const std::string& name, sg::GameObject* parent, bool loop) {
    auto* a = scene().createObject(name, parent)->addComponent<sg::AudioSource>();
    a->playOnAwake = loop;
    a->loop = loop;
    if (loop) a->clip = sg::AudioClip{name, 10.0f};
    return a;
  }

  // A controller with two one-shot sources and the three loops, as a level sets it up.
  SoundController* makeController(const std::string& name = "SoundController") {
    sg::GameObject* o = scene().createObject(name);
    oneShot0 = source("OneShot0", o, false);
    oneShot1 = source("OneShot1", o, false);
    bg = source("BgSound", o, true);
    engine = source("CarEngine", o, true);
    nitrous = source("NitrousBG", o, true);
    auto* c = o->addComponent<SoundController>();
    c->ClickSound = kClick;
    c->audioSources = {oneShot0, oneShot1};
    c->bgSound = bg;
    c->carEngine = engine;
    c->nitrousBG = nitrous;
    return c;
  }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  // These point at the sources of the controller made last: each makeController call overwrites
  // them, and a test with two controllers can no longer reach the first one's sources here.
  sg::AudioSource* oneShot0 = nullptr;
  sg::AudioSource* oneShot1 = nullptr;
  sg::AudioSource* bg = nullptr;
  sg::AudioSource* engine = nullptr;
  sg::AudioSource* nitrous = nullptr;
};

// Creating a controller counts as an activation, so B holds Static after the setup. A takes it
// over only by going off and on again, and switching B off does not hand it to anybody else.
TEST_F(SoundFixture, StaticNamesTheControllerActivatedLast) {
  SoundController* a = makeController("A");
  SoundController* b = makeController("B");
  EXPECT_EQ(SoundController::Static.get(), b);
  a->gameObject().setActive(false);
  a->gameObject().setActive(true);
  EXPECT_EQ(SoundController::Static.get(), a) << "set again on every activation";
  b->gameObject().setActive(false);
  EXPECT_EQ(SoundController::Static.get(), a) << "deactivating another one changes nothing";
  b->gameObject().setActive(true);
  EXPECT_EQ(SoundController::Static.get(), b);
}

// The state of source 1 plays no part in the choice: with source 0 free the click goes to 0 even
// when 1 is free too, and with both busy it still goes to 1.
TEST_F(SoundFixture, OneShotGoesToSourceOneOnlyWhileSourceZeroPlays) {
  struct Case {
    bool zeroBusy;
    bool oneBusy;
    int expected;
  };
  const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 0}, {true, true, 1}};
  for (const auto& c : cases) {
    // A new controller for each case brings idle sources, so a long clip started in an earlier
    // case cannot make this one look busy.
    SoundController* sound = makeController();
    if (c.zeroBusy) oneShot0->playOneShot(kLong);
    if (c.oneBusy) oneShot1->playOneShot(kLong);
    sound->PlayClickSound();
    sg::AudioSource* chosen = c.expected == 0 ? oneShot0 : oneShot1;
    sg::AudioSource* other = c.expected == 0 ? oneShot1 : oneShot0;
    EXPECT_EQ(chosen->lastOneShot(), kClick) << "busy " << c.zeroBusy << c.oneBusy;
    EXPECT_NE(other->lastOneShot(), kClick) << "busy " << c.zeroBusy << c.oneBusy;
    EXPECT_EQ(rt.audio().lastPlayed(), "click");
  }
}

TEST_F(SoundFixture, OneShotDoesNotCutWhatItsSourcePlays) {
  SoundController* sound = makeController();
  oneShot1->playOneShot(kLong);
  sound->PlayClickSound();           // source 0 is free: it goes there
  sound->swithAudioSources(kClick);  // source 0 is busy now: source 1, which still plays on
  // The 60 frames outlast the click of 0.2 s but not the long clip of 5 s. Had the click replaced
  // the clip on source 1, that source would be silent by now.
  rt.frames(60);
  EXPECT_TRUE(oneShot1->isPlaying()) << "the long clip goes on under the click";
  EXPECT_FALSE(oneShot0->isPlaying());
}

// The position of the name in ClipsName selects the clip at the same position in Clips. "claps"
// stands at 0 and 2, and the search stops at 0, so claps-a plays and claps-b is never reached by
// name.
TEST_F(SoundFixture, EffectsAreFoundByExactNameFirstMatchFirst) {
  SoundController* sound = makeController();
  const sg::AudioClip first{"claps-a", 0.5f}, second{"claps-b", 0.5f}, hit{"hit", 0.1f};
  sound->Clips = {first, hit, second};
  sound->ClipsName = {"claps", "carHit", "claps"};
  sound->playSoundFromName("claps");
  EXPECT_EQ(rt.audio().lastPlayed(), "claps-a");
  rt.frames(60);
  sound->playSoundFromName("carHit");
  EXPECT_EQ(rt.audio().lastPlayed(), "hit");
}

TEST_F(SoundFixture, UnknownEffectLogsOneLineAndPlaysNothing) {
  SoundController* sound = makeController();
  sound->Clips = {sg::AudioClip{"claps", 2.0f}, sg::AudioClip{"start", 1.0f}};
  sound->ClipsName = {"claps", "start", "CheckPoint"};  // one name more than clips
  // Wrong case, a trailing space and an empty text match no name. "CheckPoint" does match, at
  // position 2, but Clips has only positions 0 and 1, so it must be reported like an unknown name
  // instead of being read past the end.
  for (const char* name : {"Claps", "claps ", "", "CheckPoint"}) {
    const std::size_t lines = rt.log().lines().size();
    sound->playSoundFromName(name);
    EXPECT_EQ(rt.log().lines().size(), lines + 1) << "\"" << name << "\"";
    EXPECT_NE(rt.log().last().find("\"" + std::string(name) + "\""), std::string::npos) << rt.log().last();
  }
  EXPECT_EQ(rt.audio().playedCount(), 0);
}

// Muting disables the music and motor components and resetting enables them. Both starting states
// of the nitrous loop are tried, since with one alone a mute or reset that forced that state would
// go unnoticed.
TEST_F(SoundFixture, MuteAndResetSwitchMusicAndMotorAndLeaveNitrousAsTheCarSetIt) {
  for (bool nitrousOn : {true, false}) {
    SoundController* sound = makeController();
    if (nitrousOn)
      sound->playNitrousSound();
    else
      sound->stopNitrousSound();
    sound->muteSounds();
    EXPECT_FALSE(bg->enabled());
    EXPECT_FALSE(engine->enabled());
    EXPECT_EQ(nitrous->enabled(), nitrousOn);
    sound->resetListner();
    EXPECT_TRUE(bg->enabled());
    EXPECT_TRUE(engine->enabled());
    EXPECT_EQ(nitrous->enabled(), nitrousOn);
    EXPECT_TRUE(bg->isPlaying()) << "the scene's loop starts again when enabled";
  }
}

TEST_F(SoundFixture, NitrousLoopFollowsTheCar) {
  SoundController* sound = makeController();
  sound->stopNitrousSound();
  EXPECT_FALSE(nitrous->enabled());
  EXPECT_FALSE(nitrous->isPlaying());
  sound->playNitrousSound();
  EXPECT_TRUE(nitrous->enabled());
  EXPECT_TRUE(nitrous->isPlaying());
  sound->StopSounds();
  EXPECT_TRUE(nitrous->enabled()) << "StopSounds leaves every loop alone";
  EXPECT_TRUE(bg->enabled());
}

TEST_F(SoundFixture, MotorPitchFollowsEveryFrameAlsoWhileTheMotorIsOff) {
  SoundController* sound = makeController();
  sound->pichvolume = 0.7f;
  rt.frame();
  EXPECT_FLOAT_EQ(engine->pitch, 0.7f);
  // At the finish the car writes 0 and the HUD then mutes the motor.
  sound->pichvolume = 0.0f;
  rt.frame();
  sound->muteSounds();
  rt.frames(5);
  EXPECT_FLOAT_EQ(engine->pitch, 0.0f);
  // A negative pitch arrives unchanged: the copy does not clamp at zero. It also shows that the
  // controller's own update goes on after the mute, which touches only the sources.
  sound->pichvolume = -0.4f;
  rt.frame();
  EXPECT_FLOAT_EQ(engine->pitch, -0.4f) << "copied while the motor is disabled";
}

TEST_F(SoundFixture, MissingSourcesMakeEveryOperationANoOp) {
  // No source field is filled in here, so each call below, and the pitch copy in the frame, meets
  // an empty reference and has to pass over it.
  auto* sound = scene().createObject("Bare")->addComponent<SoundController>();
  sound->ClickSound = kClick;
  sound->Clips = {sg::AudioClip{"claps", 1.0f}};
  sound->ClipsName = {"claps"};
  sound->PlayClickSound();
  sound->playSoundFromName("claps");
  sound->playNitrousSound();
  sound->stopNitrousSound();
  sound->muteSounds();
  sound->resetListner();
  sound->pichvolume = 1.0f;
  rt.frame();
  EXPECT_EQ(rt.audio().playedCount(), 0);

  // A single one-shot source that is busy: nowhere to put the click.
  sg::AudioSource* only = source("Only", &sound->gameObject(), false);
  sound->audioSources = {only};
  only->playOneShot(kLong);
  sound->PlayClickSound();
  EXPECT_EQ(only->lastOneShot(), kLong);
}

// Static outlives the scene, so it must turn into null when its controller goes with the scene; a
// plain pointer would dangle. Callers therefore test the result of get() before each use, as the
// if below does.
TEST_F(SoundFixture, StaticOfAnUnloadedSceneResolvesToNothing) {
  makeController();
  ASSERT_NE(SoundController::Static.get(), nullptr);
  rt.scenes().registerScene("Next", [](sg::Scene&) {});
  ASSERT_TRUE(rt.scenes().loadNow("Next"));
  EXPECT_EQ(SoundController::Static.get(), nullptr);
  if (SoundController* s = SoundController::Static.get()) s->PlayClickSound();
  rt.frame();
}

// ---- SoundPlayTime ---------------------------------------------------------------------------

class SoundPlayTimeFixture : public SoundFixture {
 protected:
  // Frames of 0.25 s and a clip of 0.1 s: a source plays in a frame exactly when it was started
  // in that frame.
  void SetUp() override {
    // The base setup loads the scene that make() creates its objects in, so it has to run as well;
    // overriding SetUp alone would leave no active scene.
    SoundFixture::SetUp();
    rt.setFrameTime(0.25);
  }
  SoundPlayTime* make(bool playOnAwake, bool loopCheck, float waitTime, float loopWaitTime) {
    // The fields are filled in after the component has been added, and it acts on them in its
    // first frame. No frame may run between adding it and the last assignment.
    sg::GameObject* o = scene().createObject("Timed");
    src = o->addComponent<sg::AudioSource>();
    // Starting from the opposite value means that a later check of src->playOnAwake can pass only
    // if the component has written it.
    src->playOnAwake = !playOnAwake;  // the component sets it
    auto* p = o->addComponent<SoundPlayTime>();
    p->playOnAwake = playOnAwake;
    p->loopCheck = loopCheck;
    p->waitTime = waitTime;
    p->loopWaitTime = loopWaitTime;
    p->sound01 = sg::AudioClip{"beep", 0.1f};
    return p;
  }
  // The frames (1-based) in which the source started playing.
  std::vector<int> playedFrames(int frames) {
    // Frame numbers count from this call, not from the creation of the source. Two calls in a row
    // each begin at 1, so a play in the fourth frame overall is reported as 1 after a first call
    // of three frames.
    std::vector<int> out;
    for (int k = 1; k <= frames; ++k) {
      rt.frame();
      if (src->isPlaying()) out.push_back(k);
    }
    return out;
  }
  // Asks the source's object, which stays in the scene when the component removes only itself.
  bool present() { return src->gameObject().getComponent<SoundPlayTime>() != nullptr; }

  sg::AudioSource* src = nullptr;
};

TEST_F(SoundPlayTimeFixture, PlayOnAwakeOncePlaysAtStartAndRemovesItself) {
  make(true, false, 0.0f, 0.0f);  // a zero wait must not add a timed play in the first frame
  rt.frame();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->clip.name, "beep");
  EXPECT_TRUE(src->playOnAwake);
  EXPECT_FALSE(present()) << "removed at the end of its first frame";
}

TEST_F(SoundPlayTimeFixture, TimedOncePlaysAfterTheWaitAndRemovesItself) {
  make(false, false, 1.0f, 0.0f);
  EXPECT_EQ(playedFrames(3), std::vector<int>{});
  EXPECT_TRUE(present());
  EXPECT_FALSE(src->playOnAwake);
  EXPECT_EQ(playedFrames(1), std::vector<int>{1}) << "timer reaches 1.0 in the fourth frame";
  EXPECT_FALSE(present());
}

TEST_F(SoundPlayTimeFixture, LoopingPlaysAfterTheWaitThenEveryLoopWait) {
  struct Case {
    bool playOnAwake;
    float waitTime;
    float loopWaitTime;
    std::vector<int> frames;
  };
  // In the first row 0.5 s is frame 2, and 0.75 s is three frames, hence 5, 8 and 11. In the
  // second row the two waits run side by side: the first timed play comes at 1.0 s, frame 4, and
  // not at 1.5 s.
  const Case cases[] = {
      // the first timed play once the wait is over, then every 0.75 s
      {false, 0.5f, 0.75f, {2, 5, 8, 11}},
      // played at start; the first timed play then waits for the loop time as well
      {true, 0.5f, 1.0f, {1, 4, 8, 12}},
      // a loop time shorter than a frame: every frame from the wait on
      {false, 0.75f, 0.0f, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const auto& c : cases) {
    SoundPlayTime* p = make(c.playOnAwake, true, c.waitTime, c.loopWaitTime);
    EXPECT_EQ(playedFrames(12), c.frames) << "wait " << c.waitTime << " loop " << c.loopWaitTime;
    EXPECT_TRUE(present());
    // Twelve frames of 0.25 s make 3.0 s, whatever number of plays happened in between.
    EXPECT_FLOAT_EQ(p->timer, 3.0f) << "the timer is never reset";
    // The finished object goes before the next case, whose make() points src at a new source.
    scene().destroyNow(p->gameObject());
  }
}

TEST_F(SoundPlayTimeFixture, FlagStopsTimedPlays) {
  // Wait and loop time are one frame each, so without the flag every frame would play. Clearing it
  // lets the plays resume in the very next frame.
  SoundPlayTime* p = make(false, true, 0.25f, 0.25f);
  p->flag = true;
  EXPECT_EQ(playedFrames(8), std::vector<int>{});
  p->flag = false;
  EXPECT_EQ(playedFrames(2), (std::vector<int>{1, 2}));
}

TEST_F(SoundPlayTimeFixture, WithoutAnAudioSourceNothingPlaysAndNothingBreaks) {
  sg::GameObject* o = scene().createObject("Silent");
  auto* p = o->addComponent<SoundPlayTime>();
  p->loopCheck = true;
  p->waitTime = 0.25f;
  p->sound01 = sg::AudioClip{"beep", 0.1f};
  rt.frames(4);
  EXPECT_EQ(p->audioSource.get(), nullptr);
  // The timer runs on without a source, four frames of 0.25 s, although the wait was over after
  // the first of them.
  EXPECT_FLOAT_EQ(p->timer, 1.0f);
}

}  // namespace
