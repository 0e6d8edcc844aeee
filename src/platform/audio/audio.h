#pragma once
// The audio service: the clip library, the global listener volume and what was played.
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
  void setListenerVolume(float v) { volume_ = v; }

  // Every one-shot goes through here so tools can see the game's sounds.
  void notePlayed(const AudioClip& clip, float audibleVolume = 1.0f) {
    lastPlayed_ = clip.name;
    lastPlayedVolume_ = audibleVolume;
    ++played_;
  }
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
};

}  // namespace sg
