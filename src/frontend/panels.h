#pragma once
// What every menu handler does: show or hide a panel, and play the click.
#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace menu {

// Shows or hides a panel; a panel field left unset in the scene does nothing.
inline void show(const sg::Handle<sg::GameObject>& panel, bool visible) {
  if (sg::GameObject* o = panel.get()) o->setActive(visible);
}

// The sound controller's click, when the scene has one.
void click();

// A setting of the game (assets/settings.json), or "" when it has none.
std::string setting(const sg::Component& c, std::string_view name);

}  // namespace menu
