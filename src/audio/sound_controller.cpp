/*
 * Plays sound effects, switches the longer-running sources on and off, and plays single clips on a
 * timer. Effect requests end in swithAudioSources, which picks one of two sources, while update()
 * copies pichvolume to the engine source every frame. Sources are held by handles, so one that is
 * gone is passed over. SoundPlayTime is independent of the controller: it plays its own object's
 * source when its two timers allow, and removes itself after one play unless loopCheck is set.
 */
#include "audio/sound_controller.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"

sg::Handle<SoundController> SoundController::Static;

SG_COMPONENT(SoundController) {
  t.staticField("Static", &SoundController::Static)
      .field("ClickSound", &SoundController::ClickSound)
      .field("audioSources", &SoundController::audioSources)
      .field("Clips", &SoundController::Clips)
      .field("ClipsName", &SoundController::ClipsName)
      .field("bgSound", &SoundController::bgSound)
      .field("carEngine", &SoundController::carEngine)
      .field("nitrousBG", &SoundController::nitrousBG)
      .field("pichvolume", &SoundController::pichvolume)
      .method("PlayClickSound", &SoundController::PlayClickSound)
      .method("playSoundFromName", &SoundController::playSoundFromName)
      .method("playNitrousSound", &SoundController::playNitrousSound)
      .method("stopNitrousSound", &SoundController::stopNitrousSound)
      .method("muteSounds", &SoundController::muteSounds)
      .method("resetListner", &SoundController::resetListner)
      .method("StopSounds", &SoundController::StopSounds);
}

namespace {
// Null both for an index past the end and for a source that no longer exists, so a short list
// needs no separate check.
sg::AudioSource* sourceAt(const std::vector<sg::Handle<sg::AudioSource>>& sources, std::size_t i) {
  return i < sources.size() ? sources[i].get() : nullptr;
}

void setSourceEnabled(const sg::Handle<sg::AudioSource>& source, bool on) {
  if (sg::AudioSource* s = source.get()) s->setEnabled(on);
}
}  // namespace

// The controller enabled last is the one reached through Static.
void SoundController::onEnable() { Static = this; }

void SoundController::update() {
  // Copied while the motor loop is off too, so it comes back at the car's current pitch.
  if (sg::AudioSource* engine = carEngine.get()) engine->pitch = pichvolume;
}

void SoundController::PlayClickSound() { swithAudioSources(ClickSound); }

// An effect goes to the first source unless that one is playing, and then to the second, which is
// not asked whether it is busy. Without a first source nothing is played, even if a second exists.
void SoundController::swithAudioSources(const sg::AudioClip& clip) {
  sg::AudioSource* first = sourceAt(audioSources, 0);
  if (first && first->isPlaying()) {
    if (sg::AudioSource* second = sourceAt(audioSources, 1)) second->playOneShot(clip);
    return;
  }
  if (first) first->playOneShot(clip);
}

void SoundController::playSoundFromName(const std::string& clipName) {
  // ClipsName and Clips are parallel lists. With two names and one clip, the second name matches
  // at index 1, 1 < 1 is false, and the missing clip is logged.
  for (std::size_t i = 0; i < ClipsName.size(); ++i) {
    if (ClipsName[i] != clipName) continue;
    if (i < Clips.size()) {
      swithAudioSources(Clips[i]);
    } else {
      log().line("SoundController: the effect \"" + clipName + "\" has no clip");
    }
    // The first match ends the search, so a repeated name further on has no effect.
    return;
  }
  log().line("SoundController: no effect named \"" + clipName + "\"");
}

void SoundController::playNitrousSound() { setSourceEnabled(nitrousBG, true); }

void SoundController::stopNitrousSound() { setSourceEnabled(nitrousBG, false); }

// Covers just these two sources: effects and the nitrous sound are untouched, and resetListner()
// turns the same two on again.
void SoundController::muteSounds() {
  setSourceEnabled(bgSound, false);
  setSourceEnabled(carEngine, false);
}

void SoundController::resetListner() {
  setSourceEnabled(bgSound, true);
  setSourceEnabled(carEngine, true);
}

void SoundController::StopSounds() {}

// ---- SoundPlayTime ---------------------------------------------------------------------------

SG_COMPONENT(SoundPlayTime) {
  t.field("playOnAwake", &SoundPlayTime::playOnAwake)
      .field("loopCheck", &SoundPlayTime::loopCheck)
      .field("timer", &SoundPlayTime::timer)
      .field("waitTime", &SoundPlayTime::waitTime)
      .field("loopTime", &SoundPlayTime::loopTime)
      .field("loopWaitTime", &SoundPlayTime::loopWaitTime)
      .field("flag", &SoundPlayTime::flag)
      .field("sound01", &SoundPlayTime::sound01)
      .field("audioSource", &SoundPlayTime::audioSource);
}

void SoundPlayTime::playNow() {
  if (sg::AudioSource* source = audioSource.get()) {
    // Assigned at every play, so a changed sound01 is heard from the next play on.
    source->clip = sound01;
    source->play();
  }
}

void SoundPlayTime::removeSelf() {
  removed_ = true;
  destroy(*this);
}

void SoundPlayTime::start() {
  // A sound played at start counts as the first of the loop, so the next one has to wait
  // loopWaitTime.
  loopTime = loopWaitTime;
  sg::AudioSource* source = gameObject().getComponent<sg::AudioSource>();
  audioSource = source;
  if (source) source->playOnAwake = playOnAwake;
  if (playOnAwake) {
    playNow();
    // The sound plays on after the component has gone.
    if (!loopCheck) removeSelf();
  } else {
    // Nothing has played yet, so the loop delay is cleared and waitTime alone holds back the first
    // play.
    loopTime = 0.0f;
  }
}

void SoundPlayTime::update() {
  // A component removed this frame still gets this frame's update; it must not play again.
  if (removed_) return;
  const float dt = time().deltaTime();
  loopTime -= dt;
  timer += dt;
  // timer is never reset, so waitTime delays just the first timed play and loopTime spaces the
  // rest. With waitTime 2, loopWaitTime 5, loopCheck on and playOnAwake off, plays come at about
  // 2, 7 and 12 seconds. While flag is true nothing plays, though both timers run on.
  if (timer >= waitTime && !flag && loopTime <= 0.0f) {
    playNow();
    flag = false;
    loopTime = loopWaitTime;
    if (!loopCheck) removeSelf();
  }
}
