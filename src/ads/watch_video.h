#pragma once
// Rewarded videos: the dispatcher WatchVideo, which shows a video of either ad network for the
// requester that asked last, and the two requesters, the video lock RewardedVideoAdCaller and the
// rewarded-video button ConsumeAbleAds. A payout sends the requester the reward message
// "VideoWatches" (a named-message call), if it still exists.
//
// The dispatcher's state is class-wide: requesters reach it through the class, and it keeps
// working after the scene that held it is unloaded.
#include <string>

#include "platform/ads/second_network.h"
#include "platform/core/component.h"
#include "platform/core/services.h"

class WatchVideo : public sg::Component {
 public:
  // The requester that asked last; overwritten by every request, never cleared.
  static sg::Handle<sg::GameObject> callBackObject;
  // The dispatcher that started last.
  static sg::Handle<WatchVideo> instance;

  void start() override;

  // True while a started dispatcher's runtime still runs.
  static bool registered();
  // Shows a rewarded video of either network, or says that there is no network.
  static void CallRewardedAd();

 private:
  friend struct WatchVideoRegistration;
  // How the second network's rewarded placement ended.
  static void AdCallbackhanler(sg::ads::ShowResult result);
  static sg::ServicesRef services_;
};

// A video lock: stays in place with its own button disabled until the player has watched a video
// for it; the payout stores 1 under its object's name and destroys it for good.
class RewardedVideoAdCaller : public sg::Component {
 public:
  void onEnable() override;
  void WatchRewardedVideo();
  // The reward message's receiver, reached by the named-message call "VideoWatches".
  void VideoWatches();
};

// A rewarded-video button whose only reward is the confirmation toast.
class ConsumeAbleAds : public sg::Component {
 public:
  void WatchRewardedVideo();
  // The reward message's receiver, reached by the named-message call "VideoWatches".
  void VideoWatches();
};

namespace ads {
inline constexpr const char* kRewardToast = "Rewarded Ad Showed Give Reward";
// What both requesters do when their watch control is pressed.
void requestRewardedVideo(sg::Component& requester);
// Logs how a second-network video ended; true when it finished and so earned its reward. A
// result outside the three logs nothing.
bool logShowResult(sg::Services& services, sg::ads::ShowResult result);
}  // namespace ads
