/*
 * Queues the move to the main menu by method name when the splash starts, while each frame a held
 * touch skips the wait and the back key quits.
 */
#include "frontend/spalsh_screen.h"

#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

SG_COMPONENT(SpalshScreen) { t.method("loadMenuLevel", &SpalshScreen::loadMenuLevel); }

void SpalshScreen::start() {
  invoke("loadMenuLevel", kMenuDelaySeconds);
  device().setSleepTimeout(kNeverSleep);
}

void SpalshScreen::update() {
  if (input().getMouseButton(0)) loadMenuLevel();
  if (input().getKey(sg::Key::Escape)) device().quit();
}

void SpalshScreen::loadMenuLevel() { scenes().loadScene("Mainmenu"); }
