/*
 * Lets a developer start each kind of advertisement by hand. First-network buttons check that a
 * service has started, then call the class-wide AdmobIntilization operations. Second-network
 * buttons look that network up in the panel's own services and do nothing when it is absent or not
 * ready. The rewarded one also passes a static callback, which logs the result through a services
 * reference saved before the show.
 */
#include "ads/ad_test_panel.h"

#include "ads/admob_intilization.h"
#include "ads/watch_video.h"
#include "device/toast_message.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"

SG_COMPONENT(test) {
  t.method("interadmob", &test::interadmob)
      .method("rewardAdmob", &test::rewardAdmob)
      .method("CallBaner", &test::CallBaner)
      .method("pyloAds", &test::pyloAds)
      .method("pyloReard", &test::pyloReard)
      .method("callIronRewarded", &test::callIronRewarded)
      .method("CallIronInter", &test::CallIronInter)
      .method("CallApplovinInt", &test::CallApplovinInt)
      .method("CallApplovinRew", &test::CallApplovinRew);
}

namespace {
// The panel's result callback outlives the panel: it logs where the panel ran while that runs.
sg::ServicesRef panelServices;
}  // namespace

void test::awake() {
  if (!services().settings().developerMode()) gameObject().setActive(false);
}

void test::interadmob() {
  if (!ads::firstNetworkService(*this, "interadmob")) return;
  // The query has a side effect: when no interstitial is loaded it requests one, so a press that
  // shows nothing still prepares a later press.
  if (AdmobIntilization::HasAdmobInterstialAvaible()) AdmobIntilization::ShowInterstialAd();
}

void test::rewardAdmob() {
  if (!ads::firstNetworkService(*this, "rewardAdmob")) return;
  if (AdmobIntilization::HasRewardedAvaiable()) AdmobIntilization::ShowRewardedAds();
}

void test::CallBaner() {
  if (ads::firstNetworkService(*this, "CallBaner")) AdmobIntilization::ShowBanner();
}

void test::pyloAds() {
  sg::ads::SecondAdNetwork* second = services().find<sg::ads::SecondAdNetwork>();
  if (second && second->isReady()) second->show();
}

void test::pyloReard() {
  sg::ads::SecondAdNetwork* second = services().find<sg::ads::SecondAdNetwork>();
  if (!second || !second->isReady(sg::ads::kRewardedPlacement)) return;
  // Set before show(), so the reference is in place whenever the static callback runs; the
  // callback has no panel object to ask for services.
  panelServices = services().ref();
  sg::ads::ShowOptions options;
  options.resultCallback = &test::AdCallbackhanler;
  second->show(sg::ads::kRewardedPlacement, options);
}

void test::AdCallbackhanler(sg::ads::ShowResult result) {
  sg::Services* s = panelServices.get();
  // The panel only confirms; it sends no reward message.
  if (s && ads::logShowResult(*s, result)) ToastMessage::ShowToastMessage(ads::kRewardToast);
}
