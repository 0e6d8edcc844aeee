#include "frontend/panels.h"

#include "audio/sound_controller.h"

namespace menu {

void click() {
  if (SoundController* s = SoundController::Static.get()) s->PlayClickSound();
}

}  // namespace menu
