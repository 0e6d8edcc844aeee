#pragma once
// The first ad network service. At start it initialises the network, preloads a rewarded video
// and an interstitial, and puts the banner on screen. All its state is class-wide, so callers
// reach it through the class and it keeps working after the scene that held it is unloaded.
//
// Before any service has started (or once the runtime it started in is gone) every operation does
// nothing and the queries answer false; callers that ask on a player's behalf log one line then
// (see ads::firstNetworkService).
#include <memory>
#include <string>

#include "platform/ads/first_network.h"
#include "platform/core/component.h"
#include "platform/core/services.h"

class AdmobIntilization : public sg::Component {
 public:
  // The application identifier the network is initialised with (a build setting).
  static const char* const kApplicationId;

  static std::shared_ptr<sg::ads::BannerView> bannerView;
  // Replaced by every RequestInterstitial; the one it replaces is dropped, not destroyed.
  static std::shared_ptr<sg::ads::InterstitialAd> interstitial;
  static std::shared_ptr<sg::ads::RewardBasedVideoAd> rewardBasedVideo;
  // The service that started last; never cleared.
  static sg::Handle<AdmobIntilization> _instance;

  void start() override;

  // True while a started service's runtime still runs.
  static bool registered();

  static void RequestRewardBasedVideo();
  static void ShowRewardedAds();
  static bool HasRewardedAvaiable();
  static void RequestInterstitial();
  static void ShowInterstialAd();
  // Whether an interstitial is loaded; when not, starts loading a new one (and so answers false).
  static bool HasAdmobInterstialAvaible();
  static void RequestBanner();
  static void DestoryBanner();
  static void HideBanner();
  static void ShowBanner();

  // Banner events.
  static void HandleOnAdLoaded(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleOnAdFailedToLoad(sg::ads::AdObject& sender, const sg::ads::AdFailedToLoadEventArgs& args);
  static void HandleOnAdOpened(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleOnAdClosed(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleOnAdLeavingApplication(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  // Interstitial events.
  static void HandleOnAdLoadedIntersital(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleOnAdFailedToLoadIntersital(sg::ads::AdObject& sender, const sg::ads::AdFailedToLoadEventArgs& args);
  static void HandleOnAdOpenedIntersital(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleOnAdClosedIntersital(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleOnAdLeavingApplicationIntersital(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  // Rewarded-video events.
  static void HandleRewardBasedVideoLoaded(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleRewardBasedVideoFailedToLoad(sg::ads::AdObject& sender,
                                                 const sg::ads::AdFailedToLoadEventArgs& args);
  static void HandleRewardBasedVideoOpened(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleRewardBasedVideoStarted(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleRewardBasedVideoRewarded(sg::ads::AdObject& sender, const sg::ads::Reward& args);
  static void HandleRewardBasedVideoClosed(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);
  static void HandleRewardBasedVideoLeftApplication(sg::ads::AdObject& sender, const sg::ads::EventArgs& args);

 private:
  friend struct AdmobIntilizationRegistration;
  static void log(const std::string& line);

  static sg::ServicesRef services_;
  // The rewarded-video object the seven handlers are attached to (the network keeps one).
  static std::weak_ptr<sg::ads::RewardBasedVideoAd> handlersOn_;
};

namespace ads {
// The registered first-network service for an ad call made by `caller`; when none has started,
// logs one line naming the caller and what it asked for, and answers false.
bool firstNetworkService(sg::Component& caller, const char* what);
// The reward amount as the log shows it: the shortest decimal text that reads back the same.
std::string amountText(double amount);
}  // namespace ads
