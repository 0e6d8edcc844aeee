#include "frontend/panels.h"

#include "audio/sound_controller.h"
#include "platform/runtime/runtime.h"

namespace menu {

void click() {
  if (SoundController* s = SoundController::Static.get()) s->PlayClickSound();
}

std::string setting(const sg::Component& c, std::string_view name) { return c.services().settings().get(name); }

}  // namespace menu
