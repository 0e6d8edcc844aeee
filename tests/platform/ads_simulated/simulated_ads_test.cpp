/*
 * Checks that the simulated ad networks report through tick() instead of inside the call that
 * started something. The tests subscribe handlers that append to a local vector, start a load or a
 * showing, steer it with the control calls on SimulatedAds, tick, and compare the recorded order
 * and the ledger. The control calls return a bool telling whether the request fitted the current
 * state, so refusals are checked next to accepted calls. The last test keeps ad objects beyond the
 * life of the network that made them.
 */
#include "platform/ads_simulated/simulated_ads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sg::ads;

TEST(SimulatedAds, EveryLoadEndsOnALaterTickInAFillOrAFailure) {
  SimulatedAds ads;
  std::vector<std::string> events;
  auto i = ads.first().createInterstitial("unit");
  i->onAdLoaded.add([&](AdObject&, const EventArgs&) { events.push_back("loaded"); });
  i->onAdFailedToLoad.add(
      [&](AdObject&, const AdFailedToLoadEventArgs& a) { events.push_back("failed: " + a.Message); });
  // With nothing ready, the load ends in a failure. Two ticks follow it and one event is expected,
  // so the outcome must not be reported twice.
  ads.setInterstitialReady(false);
  i->loadAd({});
  EXPECT_TRUE(events.empty()) << "not in the call that started it";
  ads.tick();
  ads.tick();
  EXPECT_FALSE(i->isLoaded());
  EXPECT_EQ(events, (std::vector<std::string>{"failed: No fill"}));
  events.clear();
  ads.setInterstitialReady(true);
  i->loadAd({});
  ads.tick();
  EXPECT_TRUE(i->isLoaded());
  // A failing load reports on the next tick, once.
  i->loadAd({});
  // Starting a new load gives up the ad that was loaded, so isLoaded() is false again before the
  // next tick.
  EXPECT_FALSE(i->isLoaded());
  // The interstitial is still set as ready, so this load would fill like the one before it. The
  // call turns the pending load into a failure with the given message.
  ASSERT_TRUE(ads.failInterstitialLoad("Internal error"));
  ads.tick();
  ads.tick();
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "failed: Internal error"}));
  EXPECT_FALSE(ads.failInterstitialLoad("nothing is loading"));
  // One load without a fill, one filled and one failed by hand: failed loads count as well.
  EXPECT_EQ(ads.ledger().interstitialLoads, 3);
}

TEST(SimulatedAds, TheRewardedVideoIsOneObjectThatPaysOnlyWhileShown) {
  SimulatedAds ads;
  auto r = ads.first().rewardBasedVideo();
  EXPECT_EQ(r, ads.first().rewardBasedVideo());
  std::vector<std::string> events;
  r->onAdOpening.add([&](AdObject&, const EventArgs&) { events.push_back("opening"); });
  r->onAdStarted.add([&](AdObject&, const EventArgs&) { events.push_back("started"); });
  r->onAdRewarded.add([&](AdObject&, const Reward& w) { events.push_back(w.Type); });
  r->onAdClosed.add([&](AdObject&, const EventArgs&) { events.push_back("closed"); });
  // There is no showing yet that could pay out, so the request is refused.
  EXPECT_FALSE(ads.payRewarded(1, "coins"));
  r->show();  // not loaded: nothing
  EXPECT_EQ(ads.ledger().lastShown, "");
  r->loadAd({}, "unit");
  ads.tick();
  r->show();
  // Showing uses up the loaded ad; another show needs another load.
  EXPECT_FALSE(r->isLoaded());
  EXPECT_TRUE(ads.payRewarded(3, "coins"));
  EXPECT_FALSE(ads.payRewarded(3, "coins")) << "a showing pays out once";
  EXPECT_TRUE(ads.closeRewarded());
  EXPECT_FALSE(ads.closeRewarded());
  // Paying and closing were both asked for before this tick, and the reward has to arrive ahead of
  // the close.
  ads.tick();
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "started", "coins", "closed"}));
  // show() was called twice, but the first call came before any load and is not counted.
  EXPECT_EQ(ads.ledger().count(kFirstRewarded), 1);
}

TEST(SimulatedAds, TheBannerAndTheInterstitialRaiseEachOfTheirEventsOnlyInTheirState) {
  SimulatedAds ads;
  std::vector<std::string> events;
  auto b = ads.first().createBanner("unit", kStandardBanner, AdPosition::Top);
  b->onAdLoaded.add([&](AdObject&, const EventArgs&) { events.push_back("loaded"); });
  b->onAdFailedToLoad.add(
      [&](AdObject&, const AdFailedToLoadEventArgs& a) { events.push_back("failed: " + a.Message); });
  b->onAdOpening.add([&](AdObject&, const EventArgs&) { events.push_back("opening"); });
  b->onAdClosed.add([&](AdObject&, const EventArgs&) { events.push_back("closed"); });
  b->onAdLeavingApplication.add([&](AdObject&, const EventArgs&) { events.push_back("leaving"); });
  EXPECT_FALSE(ads.failBannerLoad("x")) << "nothing is loading";
  b->loadAd({});
  b->show();
  EXPECT_FALSE(ads.openBanner()) << "not loaded yet";
  ASSERT_TRUE(ads.failBannerLoad("Network error"));
  ads.tick();
  EXPECT_FALSE(ads.lastBanner().loaded);
  // show() is not repeated after the failed load: the banner can be opened once this second load
  // has filled.
  b->loadAd({});
  ads.tick();
  EXPECT_FALSE(ads.closeBanner()) << "nothing is open";
  ASSERT_TRUE(ads.openBanner());
  EXPECT_FALSE(ads.openBanner()) << "open already";
  ads.tick();
  ASSERT_TRUE(ads.closeBanner());
  // The banner is closed but still on the screen, so leaving is accepted. Both events come out in
  // the order they were requested.
  ASSERT_TRUE(ads.leaveBanner());
  ads.tick();
  EXPECT_EQ(events, (std::vector<std::string>{"failed: Network error", "loaded", "opening", "closed", "leaving"}));
  b->hide();
  EXPECT_FALSE(ads.leaveBanner()) << "off the screen";

  auto i = ads.first().createInterstitial("unit");
  std::vector<std::string> shown;
  i->onAdLeavingApplication.add([&](AdObject&, const EventArgs&) { shown.push_back("leaving"); });
  i->onAdClosed.add([&](AdObject&, const EventArgs&) { shown.push_back("closed"); });
  EXPECT_FALSE(ads.leaveInterstitial());
  i->loadAd({});
  ads.tick();
  i->show();
  ASSERT_TRUE(ads.leaveInterstitial());
  // No call closes the interstitial here. The showing ends by itself within these two ticks, after
  // the leaving event.
  ads.tick();
  ads.tick();
  EXPECT_EQ(shown, (std::vector<std::string>{"leaving", "closed"}));
  EXPECT_FALSE(ads.leaveInterstitial()) << "closed";
}

TEST(SimulatedAds, SecondNetworkPlacementsByName) {
  SimulatedAds ads;
  SecondAdNetwork& second = ads.second();
  EXPECT_FALSE(second.isReady());
  EXPECT_FALSE(second.isReady("noSuchPlacement"));
  ads.setDefaultReady(true);
  ads.setRewardedPlacementReady(true);
  EXPECT_TRUE(second.isReady(kDefaultPlacement));
  second.show("noSuchPlacement", {});  // an unknown placement shows nothing
  EXPECT_EQ(ads.ledger().lastShown, "");
  std::vector<int> results;
  ShowOptions options;
  options.resultCallback = [&](ShowResult r) { results.push_back(static_cast<int>(r)); };
  second.show(kRewardedPlacement, options);
  EXPECT_EQ(ads.ledger().lastShown, kSecondRewarded);
  // The number is not checked against ShowResult: 9 goes in and the callback receives 9.
  EXPECT_TRUE(ads.endRewardedPlacement(9));  // passed on as it is
  // The first call ended the showing, so there is nothing left to give a second result to.
  EXPECT_FALSE(ads.endRewardedPlacement(2));
  EXPECT_TRUE(results.empty());  // on the next tick
  ads.tick();
  EXPECT_EQ(results, std::vector<int>{9});
  // Without a name, show() uses the default placement, which setDefaultReady(true) made ready
  // above.
  second.show();
  EXPECT_EQ(ads.ledger().count(kSecondDefault), 1);
}

TEST(SimulatedAds, ObjectsKeptAfterTheirNetworkIsGoneDoNothing) {
  std::shared_ptr<InterstitialAd> i;
  std::shared_ptr<RewardBasedVideoAd> r;
  std::shared_ptr<BannerView> b;
  {
    SimulatedAds ads;
    i = ads.first().createInterstitial("unit");
    r = ads.first().rewardBasedVideo();
    b = ads.first().createBanner("unit", kStandardBanner, AdPosition::Center);
    i->loadAd({});
    r->loadAd({}, "unit");
    // This tick fills both loads, so the isLoaded() checks after the block show that the ads went
    // away with their network and not that they were still loading.
    ads.tick();
  }
  EXPECT_FALSE(i->isLoaded());
  EXPECT_FALSE(r->isLoaded());
  i->show();
  r->show();
  i->loadAd({});
  b->loadAd({});
  b->show();
  b->destroy();
}

}  // namespace
