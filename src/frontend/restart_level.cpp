#include "frontend/restart_level.h"

#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

int RestartLevel::count = 0;

SG_COMPONENT(RestartLevel) {
  t.staticField("count", &RestartLevel::count).method("resetCount", &RestartLevel::resetCount);
}

void RestartLevel::update() {
  if (!input().getKeyDown(sg::Key::Escape)) return;
  ++count;
  // Owned by this component, so the reload below ends it before it is due.
  invoke("resetCount", kResetSeconds);
  if (count >= kQuitPresses)
    device().quit();
  else
    scenes().loadScene(scenes().activeSceneName());
}

void RestartLevel::resetCount() { count = 0; }
