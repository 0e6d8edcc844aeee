/*
 * Plays the shared menu click and reads game settings through the services of the component that
 * asks for them.
 */
#include "frontend/panels.h"

#include "audio/sound_controller.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"

namespace menu {

void click() {
  if (SoundController* s = SoundController::Static.get()) s->PlayClickSound();
}

std::string setting(const sg::Component& c, std::string_view name) { return c.services().settings().get(name); }

}  // namespace menu
