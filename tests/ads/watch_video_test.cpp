/*
 * Drives rewarded-video requests from a menu object through the dispatcher to two simulated ad
 * networks and back, and checks what a payout leaves behind: a stored 1 and a removed lock, or
 * just a confirmation. A test fills in fillMenu, boots the services and then opens the menu, since
 * a request relies on class-wide state that outlives the boot scene. A video's outcome is handed
 * to the simulator and takes effect in a later frame, so the checks on it come after rt.frame().
 * Two tests leave out the boot or one service to see a request that comes too early.
 */
#include "ads/watch_video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_test_support.h"
#include "platform/ui/widgets.h"

namespace {

using adstest::AdsFixture;

// Both a toast and a log line carry this text: one payout gives two toasts but a single log line,
// so toasts() and logCount() are checked separately.
constexpr const char* kReward = "Rewarded Ad Showed Give Reward";

class VideoLocks : public AdsFixture {
 protected:
  // A lock over a garage vehicle or level button: its own button, and the lock component.
  static RewardedVideoAdCaller* lock(sg::Scene& s, const std::string& name) {
    sg::GameObject* o = s.createObject(name);
    o->addComponent<sg::Button>();
    return o->addComponent<RewardedVideoAdCaller>();
  }
  // Null once the lock's object is gone, which is how tests see an opened lock; buttonEnabled has
  // no such check and needs an object that still exists.
  RewardedVideoAdCaller* find(const std::string& name) {
    sg::GameObject* o = rt.scenes().find(name);
    return o ? o->getComponent<RewardedVideoAdCaller>() : nullptr;
  }
  bool buttonEnabled(const std::string& name) { return rt.scenes().find(name)->getComponent<sg::Button>()->enabled(); }
  // Shows the first network's video for `name` and lets it pay out.
  void watchFirstNetworkVideo(const std::string& name) {
    find(name)->WatchRewardedVideo();
    ASSERT_EQ(ledger().lastShown, "first.rewarded");
    rt.frame();
    ASSERT_TRUE(sim().payRewarded(1, "unlock"));
    // The payout is only queued until this frame; the stored value and the lock's removal can be
    // checked after it.
    rt.frame();
  }
};

TEST_F(VideoLocks, APayoutOpensTheLockForGoodUnderItsObjectName) {
  android();
  fillMenu = [](sg::Scene& s) { lock(s, "Car3Lock"); };
  boot();
  openMenu();
  EXPECT_FALSE(buttonEnabled("Car3Lock"));
  watchFirstNetworkVideo("Car3Lock");
  EXPECT_EQ(rt.prefs().getInt("Car3Lock", 0), 1);
  EXPECT_EQ(rt.scenes().find("Car3Lock"), nullptr);
  // The lock's toast, then the rewarded handler's.
  EXPECT_EQ(toasts(), (std::vector<std::string>{kReward, kReward}));
  EXPECT_EQ(logCount(kReward), 1);
  ASSERT_TRUE(sim().closeRewarded());
  rt.frame();
  // Closing the video adds a third toast to the two from the payout. The list keeps growing across
  // scene loads, so the reopened menu below brings it to four.
  EXPECT_EQ(toasts().size(), 3u);
  // Opening the screen again removes the lock at once, with its toast.
  openMenu();
  EXPECT_EQ(rt.scenes().find("Car3Lock"), nullptr);
  EXPECT_EQ(toasts().size(), 4u);
}

TEST_F(VideoLocks, TwoLocksOnOneScreenAreIndependentAndAStored2StaysLocked) {
  // Only a stored 1 opens a lock. The 2 must survive both the other lock's payout and a reload of
  // the menu.
  rt.prefs().setInt("Level5Lock", 2);
  fillMenu = [](sg::Scene& s) {
    lock(s, "Level4Lock");
    lock(s, "Level5Lock");
  };
  boot();
  openMenu();
  watchFirstNetworkVideo("Level4Lock");
  EXPECT_EQ(rt.prefs().getInt("Level4Lock", 0), 1);
  EXPECT_EQ(rt.prefs().getInt("Level5Lock", 0), 2);
  ASSERT_NE(find("Level5Lock"), nullptr);
  EXPECT_FALSE(buttonEnabled("Level5Lock"));
  openMenu();
  EXPECT_EQ(find("Level4Lock"), nullptr);
  ASSERT_NE(find("Level5Lock"), nullptr);
  EXPECT_FALSE(buttonEnabled("Level5Lock"));
}

TEST_F(VideoLocks, WithoutNetworkOnAndroidTheRequesterSaysSoAndKeepsTheOldCallbackObject) {
  android();
  fillMenu = [](sg::Scene& s) {
    lock(s, "Car2Lock");
    s.createObject("Earlier");
  };
  boot();
  openMenu();
  // Set after the menu has loaded, because the object lives in that scene. It stands for an
  // earlier requester, which a refused request must not replace.
  WatchVideo::callBackObject = rt.scenes().find("Earlier");
  rt.device().setNetworkReachable(false);
  find("Car2Lock")->WatchRewardedVideo();
  EXPECT_EQ(toasts(), std::vector<std::string>{"No, Network Available"});
  EXPECT_EQ(WatchVideo::callBackObject.get(), rt.scenes().find("Earlier"));
  // Skips the requester and asks the dispatcher directly, which has its own text for a missing
  // network. The requester's toast is still in the list, hence back().
  WatchVideo::CallRewardedAd();
  EXPECT_EQ(toasts().back(), "Sorry,No Internet Connection");
  EXPECT_EQ(ledger().count("first.rewarded"), 0);
  // Off Android neither text is shown.
  android(false);
  find("Car2Lock")->WatchRewardedVideo();
  EXPECT_EQ(toasts().size(), 2u);
}

TEST_F(VideoLocks, NoVideoReadyShowsNothingAndStartsAFirstNetworkLoadForTheNextRequest) {
  sim().setRewardedReady(false);
  fillMenu = [](sg::Scene& s) { lock(s, "Car4Lock"); };
  boot();
  openMenu();
  // Counted after start-up, so loads made while booting don't blur the one that the failed request
  // adds.
  const int loads = ledger().rewardedLoads;
  find("Car4Lock")->WatchRewardedVideo();
  EXPECT_EQ(ledger().rewardedLoads, loads + 1);
  // The banner is still the last ad shown, so the request put no video on screen.
  EXPECT_EQ(ledger().lastShown, "first.banner");
  sim().setRewardedReady(true);
  rt.frame();
  find("Car4Lock")->WatchRewardedVideo();
  EXPECT_EQ(ledger().lastShown, "first.rewarded");
}

TEST_F(VideoLocks, TheSecondNetworkPaysOnlyAFinishedVideo) {
  struct Case {
    int result;
    const char* line;  // logged by the dispatcher, or "" for nothing
    bool unlocked;
  };
  const Case cases[] = {
      {0, "Ad failed", false},
      {1, "Ad Skipped", false},
      {2, "Ad Finished. Rewarding player...", true},
      {7, "", false},  // not a result the network defines: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // The cases share one runtime and its preferences. Without this, the 1 stored by result 2
    // would open the lock at once in the case of result 7.
    rt.prefs().deleteAll();
    // With no video ready on the first network, the request falls through to the second one's
    // placement.
    sim().setRewardedReady(false);
    sim().setRewardedPlacementReady(true);
    fillMenu = [](sg::Scene& s) { lock(s, "Car5Lock"); };
    boot();
    openMenu();
    find("Car5Lock")->WatchRewardedVideo();
    ASSERT_EQ(ledger().lastShown, "second.rewardedVideo");
    ASSERT_TRUE(sim().endRewardedPlacement(c.result));
    // Taken after the video has ended but before the frame that reports it, so lines[before] is
    // the first line logged by that frame.
    const std::size_t before = rt.log().lines().size();
    rt.frame();
    const std::vector<std::string>& lines = rt.log().lines();
    if (*c.line) {
      ASSERT_GT(lines.size(), before);
      EXPECT_EQ(lines[before], c.line);
    }
    EXPECT_EQ(rt.prefs().getInt("Car5Lock", 0), c.unlocked ? 1 : 0);
    // Tells a missing key from a stored 0: an unfinished video writes nothing at all.
    EXPECT_EQ(rt.prefs().hasKey("Car5Lock"), c.unlocked);
    EXPECT_EQ(find("Car5Lock") == nullptr, c.unlocked);
  }
}

TEST_F(VideoLocks, AnEmptyOrALongNameIsAKeyLikeAnyOther) {
  const std::string names[] = {"", std::string(300, 'L')};
  // Handles turn false when their component is destroyed, so they can be tested after the payout,
  // where a raw pointer would dangle.
  std::vector<sg::Handle<RewardedVideoAdCaller>> locks;
  fillMenu = [&](sg::Scene& s) {
    // The menu is filled again on the second visit; clearing keeps locks[k] paired with names[k]
    // and makes the last check look at the new locks.
    locks.clear();
    for (const std::string& name : names) locks.emplace_back(lock(s, name));
  };
  boot();
  openMenu();
  ASSERT_EQ(locks.size(), 2u);
  for (const auto& l : locks) {
    EXPECT_FALSE(l->gameObject().getComponent<sg::Button>()->enabled());
    l->VideoWatches();  // a payout for it
  }
  rt.frame();
  for (std::size_t k = 0; k < locks.size(); ++k) {
    EXPECT_FALSE(locks[k]) << "the lock went with its payout";
    EXPECT_EQ(rt.prefs().getInt(names[k], 0), 1) << "the unlock is stored under the name";
  }
  // The watched locks stay open on the next visit.
  openMenu();
  rt.frame();
  for (const auto& l : locks) EXPECT_FALSE(l);
}

TEST_F(AdsFixture, AConsumableRewardOnlyConfirms) {
  android();
  fillMenu = [](sg::Scene& s) { s.createObject("WatchForCoins")->addComponent<ConsumeAbleAds>(); };
  boot();
  openMenu();
  rt.scenes().findObjectOfType<ConsumeAbleAds>()->WatchRewardedVideo();
  EXPECT_EQ(WatchVideo::callBackObject.get(), rt.scenes().find("WatchForCoins"));
  rt.frame();
  ASSERT_TRUE(sim().payRewarded(5, "coins"));
  rt.frame();
  // The amount of 5 is not stored anywhere in the preferences; the reward shows only as toasts and
  // a log line.
  EXPECT_EQ(rt.prefs().size(), 0u);
  EXPECT_EQ(toasts(), (std::vector<std::string>{kReward, kReward}));
  EXPECT_EQ(logCount(kReward), 1);
}

TEST_F(AdsFixture, ARequestBeforeTheDispatcherHasStartedLogsOneLine) {
  fillMenu = [](sg::Scene& s) { s.createObject("WatchForCoins")->addComponent<ConsumeAbleAds>(); };
  // The menu opens without boot(), so no service exists. The request ends before it records its
  // callback object or loads a video.
  openMenu();
  const std::size_t before = rt.log().lines().size();
  rt.scenes().findObjectOfType<ConsumeAbleAds>()->WatchRewardedVideo();
  EXPECT_EQ(rt.log().lines().size(), before + 1);
  EXPECT_EQ(ledger().rewardedLoads, 0);
  EXPECT_EQ(WatchVideo::callBackObject.get(), nullptr);
}

TEST_F(AdsFixture, ARewardedRequestBeforeTheFirstNetworkServiceHasStartedLogsOneLine) {
  // Must be set before boot(), since the boot scene reads it while being filled.
  withFirstNetwork = false;
  // A video ready on the second network doesn't help: the dispatcher gives up without the first
  // network's service.
  sim().setRewardedPlacementReady(true);
  fillMenu = [](sg::Scene& s) { s.createObject("WatchForCoins")->addComponent<ConsumeAbleAds>(); };
  boot();
  openMenu();
  const std::size_t before = rt.log().lines().size();
  rt.scenes().findObjectOfType<ConsumeAbleAds>()->WatchRewardedVideo();
  ASSERT_EQ(rt.log().lines().size(), before + 1);
  EXPECT_EQ(rt.log().last(), "WatchVideo: no first ad network service has started; CallRewardedAd does nothing");
  EXPECT_EQ(ledger().lastShown, "");
  EXPECT_EQ(ledger().rewardedLoads, 0);
}

}  // namespace
