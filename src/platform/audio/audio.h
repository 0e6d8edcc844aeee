#pragma once
// The audio service: the clip library, the global listener volume and what was played.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace sg {

class Audio {
 public:
  void addClip(const AudioClip& clip) { clips_[clip.name] = clip; }
  const AudioClip* findClip(std::string_view name) const;
  float listenerVolume() const { return volume_; }
  void setListenerVolume(float v) {
    volume_ = v;
    if (volumeListener_) volumeListener_(v);
  }
  // The sound device hears a change of the listener volume at once, to apply it to every voice
  // that plays (the sound switch must silence a one-shot already playing too).
  void setListenerVolumeListener(std::function<void(float volume)> fn) { volumeListener_ = std::move(fn); }

  // Every one-shot goes through here so tools can see the game's sounds.
  // `sourceVolume` is the playing source's own volume; the listener volume is applied on top.
  void notePlayed(const AudioClip& clip, float sourceVolume = 1.0f) {
    lastPlayed_ = clip.name;
    lastPlayedVolume_ = sourceVolume * volume_;
    ++played_;
    if (oneShotListener_) oneShotListener_(clip, sourceVolume);
  }
  // The sound device hears every one-shot as it is played, at its source's volume (the device
  // applies the listener volume itself).
  void setOneShotListener(std::function<void(const AudioClip&, float volume)> fn) { oneShotListener_ = std::move(fn); }
  const std::string& lastPlayed() const { return lastPlayed_; }
  // How loud the last one-shot reached the listener: its source's volume times the listener's.
  float lastPlayedVolume() const { return lastPlayedVolume_; }
  int playedCount() const { return played_; }

 private:
  std::map<std::string, AudioClip, std::less<>> clips_;
  float volume_ = 1.0f;
  std::string lastPlayed_;
  float lastPlayedVolume_ = 1.0f;
  int played_ = 0;
  std::function<void(const AudioClip&, float)> oneShotListener_;
  std::function<void(float)> volumeListener_;
};

}  // namespace sg
