#pragma once
// A sound emitter on a scene object. Playback runs on real (unscaled) time like a device's mixer.
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace sg {

class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = false;
  bool playOnAwake = true;
  float pitch = 1.0f;
  float volume = 1.0f;

  void onEnable() override;
  void onDisable() override;

  void play();
  void stop();
  void playOneShot(const AudioClip& c);
  // Playing while enabled and a looping clip runs, or until the last clip's length has passed
  // (its own clip's or a one-shot's).
  bool isPlaying() const;
  // Its own clip (play(), not a one-shot) is playing: what a sound device gives a voice of its
  // own. One-shots are heard through Audio's one-shot listener.
  bool clipPlaying() const;
  // What the listener hears of this source now: its volume times the global listener volume, or 0
  // while it plays nothing.
  float audibleVolume() const;
  const AudioClip& lastOneShot() const { return lastOneShot_; }
  // Rises with every play(), so a sound device sees a restart of the same clip.
  int playCount() const { return plays_; }
  bool looping() const { return looping_; }

 private:
  double now() const;
  bool looping_ = false;
  double clipUntil_ = -1.0;      // its own clip
  double oneShotsUntil_ = -1.0;  // the last one-shot
  AudioClip lastOneShot_;
  int plays_ = 0;
};

}  // namespace sg
