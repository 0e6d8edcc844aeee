/*
 * Looks clips up by name, either as a borrowed pointer or as a copy that must exist.
 */
#include "platform/audio/audio.h"

#include "platform/core/services.h"

namespace sg {

const AudioClip* Audio::findClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

AudioClip findClipOrThrow(Services* services, std::string_view name) {
  // Null services, no Audio and an unknown name all end in the same throw.
  const Audio* audio = services ? services->find<Audio>() : nullptr;
  if (const AudioClip* c = audio ? audio->findClip(name) : nullptr) return *c;
  throw LoadError("no audio clip named \"" + std::string(name) + "\"");
}

}  // namespace sg
