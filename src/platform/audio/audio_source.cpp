/*
 * Works out whether a scene object is sounding by comparing end times with the real-time clock.
 * play() and playOneShot() each set an end time of their own, and stop() or disabling puts both
 * back to -1. The queries read the clock on each call, so a sound that does not loop ends by
 * itself, without a per-frame update.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"

namespace sg {

SG_COMPONENT(AudioSource) {
  t.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("pitch", &AudioSource::pitch)
      .field("volume", &AudioSource::volume)
      .method("Play", &AudioSource::play)
      .method("Stop", &AudioSource::stop);
}

double AudioSource::now() const { return time().realtimeExact(); }

void AudioSource::onEnable() {
  if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() {
  looping_ = false;
  clipUntil_ = -1.0;
  oneShotsUntil_ = -1.0;
}

void AudioSource::play() {
  if (clip.empty()) return;
  // Copied at the start, so changing loop afterwards has no effect until the next play().
  looping_ = loop;
  clipUntil_ = now() + clip.length;
  ++plays_;
}

void AudioSource::stop() {
  looping_ = false;
  clipUntil_ = -1.0;
  oneShotsUntil_ = -1.0;
}

// The later end wins: with one-shots running until 5.0, a 0.5 s one started at 4.0 leaves 5.0 in
// place.
void AudioSource::playOneShot(const AudioClip& c) {
  if (c.empty() || !isActiveAndEnabled()) return;
  lastOneShot_ = c;
  // A one-shot does not start the source's own clip, nor stop it.
  oneShotsUntil_ = std::max(oneShotsUntil_, now() + c.length);
  if (Audio* a = audio()) a->notePlayed(c, volume);
}

bool AudioSource::clipPlaying() const {
  if (!isActiveAndEnabled()) return false;
  return looping_ || now() < clipUntil_;
}

bool AudioSource::isPlaying() const {
  if (!isActiveAndEnabled()) return false;
  return clipPlaying() || now() < oneShotsUntil_;
}

}  // namespace sg

namespace sg {
float AudioSource::audibleVolume() const {
  const Audio* a = audio();
  return a != nullptr && isPlaying() ? volume * a->listenerVolume() : 0.0f;
}
}  // namespace sg
