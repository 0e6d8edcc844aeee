#pragma once
// The scene's audio service: button clicks and short named effects as one-shots, the three loops
// (background, motor, nitrous) switched on and off, and the motor pitch that the car feeds.
// Callers reach it only through SoundController.Static, never through a reference of their own.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"

class SoundController : public sg::Component {
 public:
  // The controller that was activated last; stays set (and resolves to nothing) once its scene
  // is gone, until another controller is activated.
  static sg::Handle<SoundController> Static;

  sg::AudioClip ClickSound;
  // One-shot players; entries 0 and 1 are used.
  std::vector<sg::Handle<sg::AudioSource>> audioSources;
  // Named effects: ClipsName[i] names Clips[i].
  std::vector<sg::AudioClip> Clips;
  std::vector<std::string> ClipsName;
  // The loops. The scene sets them up to loop and to start when enabled; the controller only
  // enables and disables their components.
  sg::Handle<sg::AudioSource> bgSound;
  sg::Handle<sg::AudioSource> carEngine;
  sg::Handle<sg::AudioSource> nitrousBG;
  // Motor pitch, written by the car.
  float pichvolume = 0.0f;

  void onEnable() override;
  void update() override;

  void PlayClickSound();
  // Plays `clip` as a one-shot on source 0, or on source 1 while source 0 is busy.
  void swithAudioSources(const sg::AudioClip& clip);
  void playSoundFromName(const std::string& clipName);
  void playNitrousSound();
  void stopNitrousSound();
  // Background and motor off (pause, run lost, finish); the nitrous loop keeps its state.
  void muteSounds();
  void resetListner();
  // Kept for scenes that bind it; silencing goes through muteSounds.
  void StopSounds();
};

// Plays one clip after a delay on the audio source of its object, once or repeatedly.
class SoundPlayTime : public sg::Component {
 public:
  bool playOnAwake = false;
  // Keep repeating; without it the component removes itself after its first play.
  bool loopCheck = false;
  float timer = 0.0f;
  float waitTime = 1.0f;
  float loopTime = 0.0f;
  float loopWaitTime = 0.0f;
  // While set, timed plays never happen.
  bool flag = false;
  sg::AudioClip sound01;
  sg::Handle<sg::AudioSource> audioSource;

  void start() override;
  void update() override;

 private:
  void playNow();
  void removeSelf();
  bool removed_ = false;  // removal is due at the end of this frame
};
