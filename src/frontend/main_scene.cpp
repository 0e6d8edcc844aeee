#include "frontend/main_scene.h"

#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"

SG_COMPONENT(MainScene) {
  t.field("privacyPolicyLink", &MainScene::privacyPolicyLink)
      .field("rateLinkPrefix", &MainScene::rateLinkPrefix)
      .method("LoadCarSelection", &MainScene::LoadCarSelection)
      .method("PrivacyPopUp", &MainScene::PrivacyPopUp)
      .method("RateUS", &MainScene::RateUS);
}

void MainScene::LoadCarSelection() { scenes().loadScene("CarSelection"); }

void MainScene::PrivacyPopUp() { device().openUrl(privacyPolicyLink); }

void MainScene::RateUS() { device().openUrl(rateLinkPrefix + device().applicationIdentifier()); }
