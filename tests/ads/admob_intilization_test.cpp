/*
 * Tests the first ad network service and the AdCaller placements against simulated ad networks. A
 * test usually sets the simulator's readiness, calls boot() to start the service, and lets
 * rt.frame() deliver pending load and show events. openMenu() then replaces that scene with a menu
 * whose objects come from fillMenu. Results are read from the simulator's ledger, the log and the
 * toasts. Much of the service's state is class-wide, so it is checked after its scene, and even
 * its runtime, has gone.
 */
#include "ads/admob_intilization.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/ad_caller.h"
#include "ads/ads_test_support.h"
#include "platform/core/type_registry.h"

namespace {

// Counts reward messages; the count is class-wide so it survives its object.
class RewardProbe : public sg::Component {
 public:
  static int received;
  void VideoWatches() { ++received; }
};
int RewardProbe::received = 0;
// The method is registered under its name so that a reward sent as a message can find it.
SG_COMPONENT(RewardProbe) { t.method("VideoWatches", &RewardProbe::VideoWatches); }

using adstest::AdsFixture;

class FirstNetworkService : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    // The count is static, so rewards from an earlier test would otherwise still be in it.
    RewardProbe::received = 0;
  }
};

TEST_F(FirstNetworkService, StartLoadsBothVideosAndPutsTheBannerOnScreenFromTheCopiedIds) {
  boot();
  EXPECT_EQ(AdsIds::admobBan, "banner-unit");
  EXPECT_EQ(AdsIds::rates_us, "https://example.com/rate");
  EXPECT_EQ(sim().gameId(), "game-42");
  EXPECT_TRUE(sim().secondInitialized());
  EXPECT_FALSE(sim().secondTestMode());
  EXPECT_EQ(sim().applicationId(), AdmobIntilization::kApplicationId);
  EXPECT_EQ(AdmobIntilization::_instance.get(), rt.scenes().findObjectOfType<AdmobIntilization>());
  EXPECT_EQ(ledger().interstitialLoads, 1);
  EXPECT_EQ(ledger().rewardedLoads, 1);
  // The banner shows at once, before it has loaded.
  const auto banner = sim().lastBanner();
  EXPECT_TRUE(banner.visible);
  EXPECT_FALSE(banner.loaded);
  EXPECT_EQ(banner.adUnitId, "banner-unit");
  EXPECT_EQ(banner.position, sg::ads::AdPosition::Top);
  EXPECT_EQ(banner.size, sg::ads::kStandardBanner);
  // The ledger records the show call itself, so the banner counts as shown although its load is
  // still pending.
  EXPECT_EQ(ledger().lastShown, "first.banner");
  // Nothing has loaded in the frame the loads started.
  EXPECT_FALSE(AdmobIntilization::interstitial->isLoaded());
  EXPECT_FALSE(AdmobIntilization::HasRewardedAvaiable());
  // Load results arrive with the next frame, which is why the same queries give the opposite
  // answer on either side of this line.
  rt.frame();
  EXPECT_TRUE(AdmobIntilization::interstitial->isLoaded());
  EXPECT_TRUE(AdmobIntilization::HasRewardedAvaiable());
  EXPECT_TRUE(sim().lastBanner().loaded);
  EXPECT_EQ(logCount("HandleAdLoaded event received"), 2);  // banner and interstitial
  EXPECT_EQ(logCount("HandleRewardBasedVideoLoaded event received"), 1);
  // The configuration holder is kept across scene loads; the service's scene goes.
  openMenu();
  EXPECT_NE(rt.scenes().persistentScene().findAny("AdsIds"), nullptr);
  // The instance handle empties with its scene, while registered() stays true: the class-wide
  // operations do not depend on the component being alive.
  EXPECT_EQ(AdmobIntilization::_instance.get(), nullptr);
  EXPECT_TRUE(AdmobIntilization::registered());
}

TEST_F(FirstNetworkService, AskingForAnInterstitialThatIsNotLoadedStartsANewLoadAndSaysNo) {
  // Set before boot(), because the service starts its first interstitial load there and that load
  // must stay unfinished.
  sim().setInterstitialReady(false);
  boot();
  rt.frame();
  EXPECT_FALSE(AdmobIntilization::HasAdmobInterstialAvaible());
  // One load comes from the start and one from each refused ask, so the count goes 1, 2, 3.
  EXPECT_EQ(ledger().interstitialLoads, 2);
  EXPECT_FALSE(AdmobIntilization::HasAdmobInterstialAvaible());
  EXPECT_EQ(ledger().interstitialLoads, 3);
  sim().setInterstitialReady(true);
  rt.frame();
  // A loaded interstitial is reported without a new load, and shows once.
  EXPECT_TRUE(AdmobIntilization::HasAdmobInterstialAvaible());
  EXPECT_EQ(ledger().interstitialLoads, 3);
  AdmobIntilization::ShowInterstialAd();
  EXPECT_EQ(ledger().count("first.interstitial"), 1);
  // The first show used the interstitial up, so this call must leave the ledger at one.
  AdmobIntilization::ShowInterstialAd();
  EXPECT_EQ(ledger().count("first.interstitial"), 1);
  // Opening and closing are reported through later frames, not inside the show call.
  rt.frames(2);
  EXPECT_EQ(logCount("HandleAdOpened event received"), 1);
  EXPECT_EQ(logCount("HandleAdClosed event received"), 1);
  // Nothing reloads it after it closed: the next ask starts a load and says no.
  EXPECT_FALSE(AdmobIntilization::HasAdmobInterstialAvaible());
  EXPECT_EQ(ledger().interstitialLoads, 4);
}

TEST_F(FirstNetworkService, AnEventOfAReplacedInterstitialOnlyLogs) {
  sim().setInterstitialReady(false);
  boot();
  // Keeps the first interstitial reachable after the class-wide pointer has moved on to its
  // replacement.
  const auto first = AdmobIntilization::interstitial;
  EXPECT_FALSE(AdmobIntilization::HasAdmobInterstialAvaible());  // replaces it
  const auto second = AdmobIntilization::interstitial;
  ASSERT_NE(first, second);
  // Only the newest load fails. The replaced interstitial's load is still pending and completes in
  // the next frame, once readiness is switched on.
  ASSERT_TRUE(sim().failInterstitialLoad("No fill"));  // the newest load fails
  sim().setInterstitialReady(true);
  rt.frame();
  EXPECT_TRUE(first->isLoaded());
  EXPECT_EQ(logCount("HandleAdLoaded event received"), 2);  // the banner and the replaced one
  EXPECT_EQ(logCount("HandleFailedToReceiveAd event received with message: No fill"), 1);
  EXPECT_EQ(AdmobIntilization::interstitial, second);
  // The service asks only its current interstitial, whose load failed; the loaded one it replaced
  // does not count.
  EXPECT_FALSE(AdmobIntilization::HasAdmobInterstialAvaible());
}

TEST_F(FirstNetworkService, EveryBannerRequestMakesANewBannerAndLeavesTheOldOne) {
  boot();
  // Changing the position between the requests lets the checks tell the new banner from the one
  // that boot() placed at the top.
  AdsIds::_adsposition = sg::ads::AdPosition::BottomRight;
  AdmobIntilization::RequestBanner();
  EXPECT_EQ(ledger().bannersCreated, 2);
  EXPECT_EQ(sim().liveBanners(), 2);
  EXPECT_EQ(ledger().bannersDestroyed, 0);
  EXPECT_EQ(sim().lastBanner().position, sg::ads::AdPosition::BottomRight);
  AdmobIntilization::HideBanner();
  EXPECT_FALSE(sim().lastBanner().visible);
  AdmobIntilization::ShowBanner();
  EXPECT_TRUE(sim().lastBanner().visible);
  // Three shows: the one at boot, the one made by RequestBanner, and the explicit ShowBanner.
  EXPECT_EQ(ledger().count("first.banner"), 3);
  AdmobIntilization::DestoryBanner();
  // Destroying reaches only the current banner, so the one from boot remains and the live count
  // drops from 2 to 1.
  EXPECT_EQ(sim().liveBanners(), 1);
  AdmobIntilization::ShowBanner();  // a destroyed banner stays off screen
  EXPECT_FALSE(sim().lastBanner().visible);
}

TEST_F(FirstNetworkService, EachHandlerWritesItsLine) {
  boot();
  // The events are raised directly on the service's own ad objects, so each handler is tested
  // without loading or showing an ad.
  auto& b = *AdmobIntilization::bannerView;
  auto& i = *AdmobIntilization::interstitial;
  auto& r = *AdmobIntilization::rewardBasedVideo;
  const sg::ads::AdFailedToLoadEventArgs fail{"Network Error"};
  struct Row {
    std::function<void()> raise;
    std::string line;
  };
  // The lambdas hold references to the locals above, so the rows must not outlive this test body.
  // Banner and interstitial rows expect the same texts, as the two kinds share their log lines.
  const Row rows[] = {
      {[&] { b.onAdLoaded.raise(b, {}); }, "HandleAdLoaded event received"},
      {[&] { b.onAdFailedToLoad.raise(b, fail); },
       "HandleFailedToReceiveAd event received with message: Network Error"},
      {[&] { b.onAdOpening.raise(b, {}); }, "HandleAdOpened event received"},
      {[&] { b.onAdClosed.raise(b, {}); }, "HandleAdClosed event received"},
      {[&] { b.onAdLeavingApplication.raise(b, {}); }, "HandleAdLeavingApplication event received"},
      {[&] { i.onAdLoaded.raise(i, {}); }, "HandleAdLoaded event received"},
      {[&] { i.onAdFailedToLoad.raise(i, fail); },
       "HandleFailedToReceiveAd event received with message: Network Error"},
      {[&] { i.onAdOpening.raise(i, {}); }, "HandleAdOpened event received"},
      {[&] { i.onAdClosed.raise(i, {}); }, "HandleAdClosed event received"},
      {[&] { i.onAdLeavingApplication.raise(i, {}); }, "HandleAdLeavingApplication event received"},
      {[&] { r.onAdLoaded.raise(r, {}); }, "HandleRewardBasedVideoLoaded event received"},
      {[&] { r.onAdFailedToLoad.raise(r, fail); },
       "HandleRewardBasedVideoFailedToLoad event received with message: Network Error"},
      {[&] { r.onAdOpening.raise(r, {}); }, "HandleRewardBasedVideoOpened event received"},
      {[&] { r.onAdStarted.raise(r, {}); }, "HandleRewardBasedVideoStarted event received"},
      // The amount in its shortest decimal form.
      {[&] {
         r.onAdRewarded.raise(r, {"coins", 10.0});
       },
       "HandleRewardBasedVideoRewarded event received for 10 coins"},
      {[&] {
         r.onAdRewarded.raise(r, {"gems", 2.5});
       },
       "HandleRewardBasedVideoRewarded event received for 2.5 gems"},
      {[&] { r.onAdClosed.raise(r, {}); }, "HandleRewardBasedVideoClosed event received"},
      {[&] { r.onAdLeavingApplication.raise(r, {}); }, "HandleRewardBasedVideoLeftApplication event received"},
  };
  for (const Row& row : rows) {
    // Comparing the line count as well as the last line proves that one event writes exactly one
    // line. A handler attached twice would pass the text check alone.
    const std::size_t before = rt.log().lines().size();
    row.raise();
    ASSERT_EQ(rt.log().lines().size(), before + 1) << row.line;
    EXPECT_EQ(rt.log().last(), row.line);
  }
}

TEST_F(FirstNetworkService, FiveRewardedRequestsAndOnePayoutGiveOneRewardThenTheClosedToast) {
  android();
  fillMenu = [](sg::Scene& s) { s.createObject("Requester")->addComponent<RewardProbe>(); };
  boot();
  openMenu();  // the services' scene is gone from here on
  // Has to follow openMenu(), since the requester exists only in the menu scene. The handle tells
  // the service which object gets the reward.
  WatchVideo::callBackObject = rt.scenes().find("Requester");
  for (int k = 0; k < 5; ++k) AdmobIntilization::RequestRewardBasedVideo();
  // One load from the start plus the five requests makes six.
  EXPECT_EQ(ledger().rewardedLoads, 6);
  // Repeated requests must not attach further handlers: with one added per request, a single
  // payout would be rewarded several times.
  EXPECT_EQ(AdmobIntilization::rewardBasedVideo->onAdRewarded.handlerCount(), 1u);
  rt.frame();
  ASSERT_TRUE(AdmobIntilization::HasRewardedAvaiable());
  AdmobIntilization::ShowRewardedAds();
  EXPECT_EQ(ledger().lastShown, "first.rewarded");
  rt.frame();
  EXPECT_EQ(logCount("HandleRewardBasedVideoOpened event received"), 1);
  EXPECT_EQ(logCount("HandleRewardBasedVideoStarted event received"), 1);
  // The payout is only queued here; the reward, the toast and the log line are checked after the
  // next frame.
  ASSERT_TRUE(sim().payRewarded(10, "coins"));
  rt.frame();
  EXPECT_EQ(RewardProbe::received, 1);
  EXPECT_EQ(toasts(), std::vector<std::string>{"Rewarded Ad Showed Give Reward"});
  EXPECT_EQ(logCount("HandleRewardBasedVideoRewarded event received for 10 coins"), 1);
  ASSERT_TRUE(sim().closeRewarded());
  rt.frame();
  // Closing adds the second toast but no second reward, as the unchanged probe count below shows.
  EXPECT_EQ(toasts().size(), 2u);
  EXPECT_EQ(logCount("HandleRewardBasedVideoClosed event received"), 1);
  EXPECT_EQ(RewardProbe::received, 1);
  // Nothing requests a new video after it closed.
  EXPECT_FALSE(AdmobIntilization::HasRewardedAvaiable());
  EXPECT_EQ(ledger().rewardedLoads, 6);
}

TEST_F(FirstNetworkService, APayoutAfterTheRequesterIsGoneStillToastsAndLogs) {
  android();
  fillMenu = [](sg::Scene& s) { s.createObject("Requester")->addComponent<RewardProbe>(); };
  boot();
  openMenu();
  WatchVideo::callBackObject = rt.scenes().find("Requester");
  // The rewarded video must finish loading before it can be shown.
  rt.frame();
  AdmobIntilization::ShowRewardedAds();
  rt.frame();
  // Without this the reloaded menu would again contain a requester. The video is already open, so
  // the payout arrives after its target is gone.
  fillMenu = nullptr;
  openMenu();  // the requester's screen is left
  EXPECT_EQ(WatchVideo::callBackObject.get(), nullptr);
  ASSERT_TRUE(sim().payRewarded(1, "life"));
  rt.frame();
  // The reward has no receiver, but the toast and the log line do not depend on one and still
  // appear.
  EXPECT_EQ(RewardProbe::received, 0);
  EXPECT_EQ(toasts(), std::vector<std::string>{"Rewarded Ad Showed Give Reward"});
  EXPECT_EQ(logCount("HandleRewardBasedVideoRewarded event received for 1 life"), 1);
}

TEST_F(FirstNetworkService, BeforeAnyServiceHasStartedAnAdCallDoesNothingAndLogsOneLine) {
  // Must be set before boot(), which then brings up the scene without the first network's service.
  withFirstNetwork = false;
  fillMenu = [](sg::Scene& s) { s.createObject("Placement")->addComponent<AdCaller>()->preference = Adspref::admob; };
  boot();
  const std::size_t before = rt.log().lines().size();
  openMenu();
  // The placement runs when the menu opens, and the whole attempt may add only this one line,
  // however many steps it tries.
  ASSERT_EQ(rt.log().lines().size(), before + 1);
  EXPECT_EQ(rt.log().last(), "AdCaller: no first ad network service has started; AdmobAd does nothing");
  EXPECT_EQ(ledger().lastShown, "");
  EXPECT_EQ(ledger().interstitialLoads, 0);
  // The class-wide operations and queries are safe too.
  AdmobIntilization::ShowInterstialAd();
  AdmobIntilization::RequestBanner();
  EXPECT_FALSE(AdmobIntilization::HasAdmobInterstialAvaible());
  EXPECT_FALSE(AdmobIntilization::HasRewardedAvaiable());
  EXPECT_EQ(ledger().bannersCreated, 0);
}

TEST_F(FirstNetworkService, AServiceOfARunThatHasEndedIsNotReached) {
  {
    // A second runtime with its own scenes and in-memory preferences. Leaving the block destroys
    // it, while the class-wide ad objects its service created live on.
    sg::Runtime earlier{sg::PrefsStore::inMemory()};
    earlier.log().setEcho(false);
    earlier.scenes().registerScene("Boot",
                                   [](sg::Scene& s) { s.createObject("S")->addComponent<AdmobIntilization>(); });
    ASSERT_TRUE(earlier.scenes().loadNow("Boot"));
    earlier.frame();
    EXPECT_TRUE(AdmobIntilization::registered());
  }
  // The class-wide objects of that run stay valid and do nothing.
  EXPECT_FALSE(AdmobIntilization::registered());
  ASSERT_TRUE(AdmobIntilization::interstitial);
  EXPECT_FALSE(AdmobIntilization::interstitial->isLoaded());
  // Neither call has an expectation of its own: the test passes if they return normally although
  // their runtime is gone.
  AdmobIntilization::interstitial->loadAd({});
  AdmobIntilization::bannerView->show();
  EXPECT_FALSE(AdmobIntilization::HasAdmobInterstialAvaible());
}

// ---- AdCaller ------------------------------------------------------------------------------

struct PlacementCase {
  Adspref preference;
  bool interstitialLoaded;
  // Whether the second network's default placement has an ad ready.
  bool defaultReady;
  const char* shown;  // kind shown by the placement, or "" for nothing
  int newLoads;       // interstitial loads the placement started
};

class Placement : public AdsFixture, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, TriesTheNetworksInTheOrderOfItsPreference) {
  const PlacementCase c = GetParam();
  // Both switches are set before boot(), so that the load started there already ends the way the
  // case wants.
  sim().setInterstitialReady(c.interstitialLoaded);
  sim().setDefaultReady(c.defaultReady);
  fillMenu = [&](sg::Scene& s) { s.createObject("Placement")->addComponent<AdCaller>()->preference = c.preference; };
  boot();
  rt.frame();
  // Baselines are taken after the service has started and its loads have settled, so the
  // differences below belong to the placement alone.
  const int loads = ledger().interstitialLoads;
  const int interstitials = ledger().count("first.interstitial");
  const int defaults = ledger().count("second.default");
  openMenu();
  EXPECT_EQ(ledger().interstitialLoads - loads, c.newLoads);
  const std::string shown = c.shown;
  // Both kinds are counted in every case, so an ad from the wrong network, or one from each, fails
  // the test.
  EXPECT_EQ(ledger().count("first.interstitial") - interstitials, shown == "first.interstitial" ? 1 : 0);
  EXPECT_EQ(ledger().count("second.default") - defaults, shown == "second.default" ? 1 : 0);
  // When nothing is shown, lastShown still holds whatever was shown before the menu opened, so it
  // says nothing about the placement.
  if (!shown.empty()) {
    EXPECT_EQ(ledger().lastShown, shown);
  }
}

// The load count tells the orders apart where the ad shown is the same: without a loaded
// interstitial but with a ready default, admob and lovin start 1 load because they ask the first
// network, while pylo starts 0.
INSTANTIATE_TEST_SUITE_P(Orders, Placement,
                         ::testing::Values(
                             // none: nothing at all.
                             PlacementCase{Adspref::none, true, true, "", 0},
                             // First network first: its interstitial wins when loaded.
                             PlacementCase{Adspref::admob, true, true, "first.interstitial", 0},
                             // Not loaded: a new load starts, and the second network's default placement shows.
                             PlacementCase{Adspref::admob, false, true, "second.default", 1},
                             PlacementCase{Adspref::admob, false, false, "", 1},
                             PlacementCase{Adspref::lovin, false, true, "second.default", 1},
                             PlacementCase{Adspref::iron, true, false, "first.interstitial", 0},
                             // Second network first: the first network is never asked when the default is ready.
                             PlacementCase{Adspref::pylo, true, true, "second.default", 0},
                             PlacementCase{Adspref::pylo, false, true, "second.default", 0},
                             PlacementCase{Adspref::pylo, true, false, "first.interstitial", 0},
                             // Neither ready: nothing shown, and an interstitial starts loading for later.
                             PlacementCase{Adspref::pylo, false, false, "", 1}));

TEST_F(AdsFixture, PyloAdIsCallableAgainLikeTheRacePopupsDo) {
  fillMenu = [](sg::Scene& s) { s.createObject("Placement")->addComponent<AdCaller>(); };
  boot();
  rt.frame();
  openMenu();
  auto* caller = rt.scenes().findObjectOfType<AdCaller>();
  // Opening the menu has shown no interstitial, so this call accounts for the first one. It uses
  // up the load made at boot.
  caller->PyloAd();
  EXPECT_EQ(ledger().count("first.interstitial"), 1);
  caller->PyloAd();  // used up: a new load, nothing shown
  EXPECT_EQ(ledger().count("first.interstitial"), 1);
  EXPECT_EQ(ledger().interstitialLoads, 2);
  // This frame completes the second load, started by the refused call, so the third call has an
  // interstitial to show.
  rt.frame();
  caller->PyloAd();
  EXPECT_EQ(ledger().count("first.interstitial"), 2);
}

TEST_F(AdsFixture, AnOperationBoundThroughTheServiceBeforeItStartedLogsOneLine) {
  fillMenu = [](sg::Scene& s) { s.createObject("Service")->addComponent<AdmobIntilization>(); };
  // loadNow creates the objects without running a frame, which leaves the service present but not
  // yet started.
  ASSERT_TRUE(rt.scenes().loadNow("Menu"));  // its start is still to come
  auto* service = rt.scenes().findObjectOfType<AdmobIntilization>();
  // The call goes by name through the registry, as a scene binding would. It returns true because
  // the method exists, even though the operation itself only logs.
  ASSERT_TRUE(sg::TypeRegistry::call(*service, "ShowBanner"));
  EXPECT_EQ(rt.log().last(), "AdmobIntilization: no first ad network service has started; ShowBanner does nothing");
  rt.frame();
  const std::size_t before = rt.log().lines().size();
  ASSERT_TRUE(sg::TypeRegistry::call(*service, "RequestBanner"));
  EXPECT_EQ(rt.log().lines().size(), before);
  // One banner comes from the service's start in the frame above, the other from the bound
  // RequestBanner.
  EXPECT_EQ(rt.simulatedAds().ledger().bannersCreated, 2);
}

}  // namespace
