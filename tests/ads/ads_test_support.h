#pragma once
// A runtime with the start-up services (AdsIds, AdmobIntilization, WatchVideo, ToastMessage) in
// scene "Boot", and a "Menu" scene that each test fills with what it needs. The runtime starts
// the class-wide state afresh for every test, as a fresh run would start.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/admob_intilization.h"
#include "ads/ads_ids.h"
#include "ads/watch_video.h"
#include "device/toast_message.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace adstest {

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.log().setEcho(false);
    rt.scenes().registerScene("Boot", [this](sg::Scene& s) {
      sg::GameObject* o = s.createObject("AdsIds");
      auto* ids = o->addComponent<AdsIds>();
      ids->admobBanner = "banner-unit";
      ids->admobInterstial = "interstitial-unit";
      ids->admobRewarded = "rewarded-unit";
      ids->adsPosition = sg::ads::AdPosition::Top;
      ids->pyloId = "game-42";
      ids->moreGames = "https://example.com/more";
      ids->ratesusAndroid = "https://example.com/rate";
      ids->privacypolicy = "https://example.com/privacy";
      sg::GameObject* services = s.createObject("Services");
      if (withFirstNetwork) services->addComponent<AdmobIntilization>();
      services->addComponent<WatchVideo>();
      services->addComponent<ToastMessage>();
    });
    rt.scenes().registerScene("Menu", [this](sg::Scene& s) {
      if (fillMenu) fillMenu(s);
    });
  }

  // Boots the services and runs their start (the first frame).
  void boot() {
    ASSERT_TRUE(rt.scenes().loadNow("Boot"));
    rt.frame();
  }
  // Loads the menu (the boot scene goes; its services keep their class-wide state).
  void openMenu() {
    ASSERT_TRUE(rt.scenes().loadNow("Menu"));
    rt.frame();
  }
  void android(bool on = true) {
    rt.device().setPlatform(on ? sg::DevicePlatform::Android : sg::DevicePlatform::Desktop);
  }
  std::vector<std::string> toasts() {
    rt.syncAndroid();
    return rt.simulatedAndroid().displayedToasts();
  }
  int logCount(const std::string& line) {
    rt.syncAndroid();
    int n = 0;
    for (const auto& l : rt.log().lines()) n += l == line;
    return n;
  }
  sg::ads::SimulatedAds& sim() { return rt.simulatedAds(); }
  const sg::ads::AdLedger& ledger() { return rt.simulatedAds().ledger(); }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  bool withFirstNetwork = true;
  std::function<void(sg::Scene&)> fillMenu;
};

}  // namespace adstest
