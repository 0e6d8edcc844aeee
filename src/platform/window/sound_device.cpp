#include "platform/window/sound_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/runtime/runtime.h"

namespace sg {

namespace {

constexpr int kRate = 22050;
constexpr int kChannels = 32;

// A voice whose pitch the game may change while it plays: the mixer's own stream is replaced by
// the clip read at `pitch` times its rate. The mixer thread reads it; the game thread sets it
// under the audio lock.
struct Pitched {
  const int16_t* data = nullptr;
  std::size_t frames = 0;
  double pos = 0;
  bool loop = false;
  std::atomic<float> pitch{1.0f};
};

void pitchEffect(int, void* stream, int len, void* user) {
  auto* p = static_cast<Pitched*>(user);
  auto* out = static_cast<int16_t*>(stream);
  const int n = len / static_cast<int>(sizeof(int16_t));
  // Negative pitch plays backwards on the phone; here its size sets the rate. 0 is silence.
  const float pitch = std::min(std::fabs(p->pitch.load()), 3.0f);
  for (int k = 0; k < n; ++k) {
    if (pitch < 0.01f || !p->data || p->frames < 2 || (!p->loop && p->pos >= static_cast<double>(p->frames - 1))) {
      out[k] = 0;
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(p->pos);
    const double f = p->pos - static_cast<double>(i);
    const double a = p->data[i], b = p->data[(i + 1) % p->frames];
    out[k] = static_cast<int16_t>(a + (b - a) * f);
    p->pos += pitch;
    if (p->loop)
      while (p->pos >= static_cast<double>(p->frames)) p->pos -= static_cast<double>(p->frames);
  }
}

std::string audioDriver() {
  const char* d = SDL_GetCurrentAudioDriver();
  if (d) return d;
  const char* env = std::getenv("SDL_AUDIODRIVER");
  return env ? env : "the default";
}

uint64_t key(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

}  // namespace

struct SoundDevice::Impl {
  std::string dir;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks;
  Pitched pitched[kChannels];
  // What each channel plays and at which volume of its own, before the listener volume: a change
  // of the listener volume re-applies it to every channel, one-shots included.
  struct Channel {
    std::string clip;
    float volume = 1.0f;
  };
  Channel channels[kChannels];
  struct Voice {
    int channel = -1;
    int playCount = 0;
    std::string clip;
    bool seen = false;
  };
  std::unordered_map<uint64_t, Voice> voices;
  float listener = 1.0f;
  Audio* audio = nullptr;

  ~Impl() {
    if (audio) {
      audio->setOneShotListener(nullptr);
      audio->setListenerVolumeListener(nullptr);
    }
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  Mix_Chunk* chunk(const std::string& name) {
    auto it = chunks.find(name);
    if (it != chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    const std::string path = dir + "/" + name + ".wav";
    // Only a regular file is read: a FIFO would stop the game waiting for a writer.
    struct stat st {};
    if (!name.empty() && name.find('/') == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      c = Mix_LoadWAV(path.c_str());
    chunks.emplace(name, c);  // a missing file stays silent and is not looked for again
    return c;
  }

  int volumeOf(float v) const { return static_cast<int>(std::clamp(v * listener, 0.0f, 1.0f) * MIX_MAX_VOLUME); }

  // Sets a channel's own volume, under the listener volume.
  void setVolume(int ch, float volume) {
    channels[ch].volume = volume;
    Mix_Volume(ch, volumeOf(volume));
  }

  void listenerChanged(float volume) {
    listener = volume;
    for (int ch = 0; ch < kChannels; ++ch)
      if (Mix_Playing(ch)) Mix_Volume(ch, volumeOf(channels[ch].volume));
  }

  void oneShot(const AudioClip& clip, float volume) {
    Mix_Chunk* c = chunk(clip.name);
    if (!c) return;
    const int ch = Mix_PlayChannel(-1, c, 0);
    if (ch < 0 || ch >= kChannels) return;
    channels[ch].clip = clip.name;
    setVolume(ch, volume);
  }

  void halt(Voice& v) {
    if (v.channel >= 0) Mix_HaltChannel(v.channel);
    v.channel = -1;
  }

  void start(Voice& v, const AudioSource& src) {
    halt(v);
    Mix_Chunk* c = chunk(src.clip.name);
    v.clip = src.clip.name;
    v.playCount = src.playCount();
    if (!c) return;
    const int ch = Mix_PlayChannel(-1, c, src.looping() ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return;
    SDL_LockAudio();
    Pitched& p = pitched[ch];
    p.data = reinterpret_cast<const int16_t*>(c->abuf);
    p.frames = c->alen / sizeof(int16_t);
    p.pos = 0;
    p.loop = src.looping();
    p.pitch = src.pitch;
    SDL_UnlockAudio();
    Mix_RegisterEffect(ch, pitchEffect, nullptr, &p);
    channels[ch].clip = src.clip.name;
    setVolume(ch, src.volume);
    v.channel = ch;
  }

  void source(const AudioSource& src) {
    Voice& v = voices[key(src.id())];
    v.seen = true;
    // A finished voice frees its channel for others.
    if (v.channel >= 0 && !Mix_Playing(v.channel)) v.channel = -1;
    // Only the source's own clip has a voice here: its one-shots came through the one-shot
    // listener, and they never start that clip.
    const bool playing = src.clipPlaying() && !src.clip.empty();
    if (!playing) {
      halt(v);
      v.playCount = src.playCount();
      v.clip = src.clip.name;
      return;
    }
    if (v.playCount != src.playCount() || v.clip != src.clip.name || (v.channel < 0 && src.looping())) start(v, src);
    if (v.channel >= 0) {
      pitched[v.channel].pitch = src.pitch;
      setVolume(v.channel, src.volume);
    }
  }

  void walk(const std::vector<std::unique_ptr<GameObject>>& list) {
    for (const auto& o : list) {
      for (const auto& c : o->components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get()); s && !s->isDestroyed()) source(*s);
      walk(o->children());
    }
  }
};

std::unique_ptr<SoundDevice> SoundDevice::open(Runtime& rt, const std::string& clipDir, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    const std::string why = SDL_GetError();  // before the driver's name, which may set another error
    error = "no sound with SDL's audio driver " + audioDriver() + ": " + why;
    return nullptr;
  }
  // Mono 16-bit at a fixed rate, converted by SDL if the device differs: the pitch effect reads
  // the clips' samples as such.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 512, nullptr, 0) != 0) {
    error = "SDL_mixer (" + audioDriver() + ") cannot open the sound device: " + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  std::unique_ptr<SoundDevice> d(new SoundDevice());
  d->impl_ = std::make_unique<Impl>();
  d->impl_->dir = clipDir;
  Impl* im = d->impl_.get();
  im->audio = &rt.audio();
  im->listener = rt.audio().listenerVolume();
  rt.audio().setOneShotListener([im](const AudioClip& clip, float volume) { im->oneShot(clip, volume); });
  rt.audio().setListenerVolumeListener([im](float volume) { im->listenerChanged(volume); });
  return d;
}

SoundDevice::~SoundDevice() = default;

void SoundDevice::update(Runtime& rt) {
  Impl& im = *impl_;
  im.listener = rt.audio().listenerVolume();
  for (auto& [k, v] : im.voices) v.seen = false;
  if (Scene* s = rt.scenes().activeScene()) im.walk(s->roots());
  im.walk(rt.scenes().persistentScene().roots());
  // Sources that are gone (their scene unloaded) fall silent.
  for (auto it = im.voices.begin(); it != im.voices.end();) {
    if (!it->second.seen) {
      im.halt(it->second);
      it = im.voices.erase(it);
    } else {
      ++it;
    }
  }
}

int SoundDevice::voices() const { return Mix_Playing(-1); }

std::vector<SoundDevice::Voice> SoundDevice::playing() const {
  std::vector<Voice> out;
  for (int ch = 0; ch < kChannels; ++ch)
    if (Mix_Playing(ch)) out.push_back({impl_->channels[ch].clip, Mix_Volume(ch, -1)});
  return out;
}

}  // namespace sg
