/*
 * Routes the two buttons of the end screen: one starts loading the menu scene and then clicks, the
 * other clicks before asking the device to quit.
 */
#include "frontend/upgrade_levels.h"

#include "frontend/panels.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"

SG_COMPONENT(Upgradelevels) { t.method("OnbuttonClick", &Upgradelevels::OnbuttonClick); }

void Upgradelevels::OnbuttonClick(const std::string& buttonname) {
  if (buttonname == "Home") {
    scenes().loadSceneAsync("MainMenu");
    menu::click();
  } else if (buttonname == "Exit") {
    menu::click();
    device().quit();
  }
}
