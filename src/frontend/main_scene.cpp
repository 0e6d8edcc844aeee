#include "frontend/main_scene.h"

#include "frontend/panels.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"

SG_COMPONENT(MainScene) {
  t.method("LoadCarSelection", &MainScene::LoadCarSelection)
      .method("PrivacyPopUp", &MainScene::PrivacyPopUp)
      .method("RateUS", &MainScene::RateUS);
}

namespace {
constexpr const char* kPrivacySetting = "privacypolicy";
// The address of the store's app pages, to which the application's package identifier is added.
constexpr const char* kStorePageSetting = "storePagePrefix";
}  // namespace

void MainScene::LoadCarSelection() { scenes().loadScene("CarSelection"); }

void MainScene::PrivacyPopUp() {
  const std::string link = menu::setting(*this, kPrivacySetting);
  if (link.empty()) {
    log().line(std::string("MainScene: no setting \"") + kPrivacySetting + "\"; no link to open");
    return;
  }
  device().openUrl(link);
}

void MainScene::RateUS() {
  const std::string prefix = menu::setting(*this, kStorePageSetting);
  if (prefix.empty()) {
    log().line(std::string("MainScene: no setting \"") + kStorePageSetting + "\"; no link to open");
    return;
  }
  // The game's own page, by the package identifier the platform reports.
  device().openUrl(prefix + device().applicationIdentifier());
}
