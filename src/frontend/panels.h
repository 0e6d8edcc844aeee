#pragma once
// What every menu handler does: show or hide a panel, and play the click.
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace menu {

// Shows or hides a panel; a panel field left unset in the scene does nothing.
inline void show(const sg::Handle<sg::GameObject>& panel, bool visible) {
  if (sg::GameObject* o = panel.get()) o->setActive(visible);
}

// The sound controller's click, when the scene has one.
void click();

}  // namespace menu
