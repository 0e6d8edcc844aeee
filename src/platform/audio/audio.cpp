#include "platform/audio/audio.h"

namespace sg {

const AudioClip* Audio::findClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

}  // namespace sg
