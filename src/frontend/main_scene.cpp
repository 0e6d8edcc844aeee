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
constexpr const char* kRateSetting = "ratesusAndroid";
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
  const std::string link = menu::setting(*this, kRateSetting);
  if (link.empty()) {
    log().line(std::string("MainScene: no setting \"") + kRateSetting + "\"; no link to open");
    return;
  }
  device().openUrl(link);
}
