#pragma once
// The game's sounds through SDL2_mixer: one-shots as they are played, and every audio source of
// the loaded scenes (loops, restarts, stops) with its pitch and volume under the listener volume.
#include <memory>
#include <string>
#include <vector>

namespace sg {

class Runtime;

class SoundDevice {
 public:
  // Clips are `clipDir`/NAME.wav. nullptr with a message naming SDL's audio driver on failure.
  static std::unique_ptr<SoundDevice> open(Runtime& rt, const std::string& clipDir, std::string& error);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Once a frame, after the game's frame: starts, stops and re-pitches the sources' voices.
  void update(Runtime& rt);
  int voices() const;

  // What plays now, one entry a voice: its clip and its mixer volume (0 to 128).
  struct Voice {
    std::string clip;
    int volume = 0;
  };
  std::vector<Voice> playing() const;

 private:
  SoundDevice() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sg
