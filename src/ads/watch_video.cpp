/*
 * Chooses a rewarded video from two networks and sends the payout to the object that asked last. A
 * requester goes through ads::requestRewardedVideo, which records its game object and calls the
 * dispatcher. That shows a loaded first-network video, or else requests one and tries the second
 * network. Both networks pay out with the "VideoWatches" message, on which a lock stores its
 * unlock and destroys itself while a button just confirms. A WatchVideo must have started first,
 * since start() sets the services reference the dispatcher needs.
 */
#include "ads/watch_video.h"

#include "ads/admob_intilization.h"
#include "device/toast_message.h"
#include "platform/ads/second_network.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"

sg::Handle<sg::GameObject> WatchVideo::callBackObject;
sg::Handle<WatchVideo> WatchVideo::instance;
sg::ServicesRef WatchVideo::services_;

// Reaches the private class-wide state for the registry.
struct WatchVideoRegistration {
  static void describe(sg::TypeBuilder<WatchVideo>& t) {
    t.staticField("callBackObject", &WatchVideo::callBackObject)
        .staticField("instance", &WatchVideo::instance)
        .classWide(&WatchVideo::services_)
        .method("CallRewardedAd", [](WatchVideo&) { WatchVideo::CallRewardedAd(); });
  }
};

SG_COMPONENT(WatchVideo) { WatchVideoRegistration::describe(t); }

SG_COMPONENT(RewardedVideoAdCaller) {
  t.method("WatchRewardedVideo", &RewardedVideoAdCaller::WatchRewardedVideo)
      .method("VideoWatches", &RewardedVideoAdCaller::VideoWatches);
}

SG_COMPONENT(ConsumeAbleAds) {
  t.method("WatchRewardedVideo", &ConsumeAbleAds::WatchRewardedVideo)
      .method("VideoWatches", &ConsumeAbleAds::VideoWatches);
}

void WatchVideo::start() {
  services_ = services().ref();
  instance = this;
}

bool WatchVideo::registered() { return services_.get() != nullptr; }

void WatchVideo::CallRewardedAd() {
  sg::Services* s = services_.get();
  // Silent, because without the services there is no log to write to.
  if (!s) return;
  // Tested here as well as in requestRewardedVideo, because CallRewardedAd is also bound as a
  // method and can be reached without that function.
  if (!s->device().networkReachable()) {
    ToastMessage::ShowToastMessage("Sorry,No Internet Connection");
    return;
  }
  // Separates a missing service from a video that is not loaded yet, since HasRewardedAvaiable()
  // answers false for both. It also ends the call before the second network is tried.
  if (!AdmobIntilization::registered()) {
    s->log().line("WatchVideo: no first ad network service has started; CallRewardedAd does nothing");
    return;
  }
  if (AdmobIntilization::HasRewardedAvaiable()) {
    // The payout arrives later through the first network's rewarded handler.
    AdmobIntilization::ShowRewardedAds();
    // Keeps the second network from showing a video on the same press.
    return;
  }
  // A first-network video starts loading for the next request.
  AdmobIntilization::RequestRewardBasedVideo();
  // The second network stands in for this press. If it is absent or not ready nothing is shown,
  // and the load requested above serves a later press.
  sg::ads::SecondAdNetwork* second = s->find<sg::ads::SecondAdNetwork>();
  if (second && second->isReady(sg::ads::kRewardedPlacement)) {
    sg::ads::ShowOptions options;
    options.resultCallback = &WatchVideo::AdCallbackhanler;
    second->show(sg::ads::kRewardedPlacement, options);
  }
}

void WatchVideo::AdCallbackhanler(sg::ads::ShowResult result) {
  sg::Services* s = services_.get();
  // A failed or skipped video stops here, so the requester gets no message.
  if (!s || !ads::logShowResult(*s, result)) return;
  if (sg::GameObject* requester = callBackObject.get()) requester->sendMessage("VideoWatches");
}

namespace ads {
bool logShowResult(sg::Services& services, sg::ads::ShowResult result) {
  switch (result) {
    case sg::ads::ShowResult::Failed:
      services.log().line("Ad failed");
      return false;
    case sg::ads::ShowResult::Skipped:
      services.log().line("Ad Skipped");
      return false;
    case sg::ads::ShowResult::Finished:
      services.log().line("Ad Finished. Rewarding player...");
      return true;
  }
  return false;  // not a result the network defines
}

void requestRewardedVideo(sg::Component& requester) {
  if (!requester.device().networkReachable()) {
    ToastMessage::ShowToastMessage("No, Network Available");
    return;
  }
  if (!WatchVideo::registered()) {
    requester.log().line(requester.typeName() + ": no rewarded-video dispatcher has started; no video");
    return;
  }
  // Recorded before the call, because the payout handlers find the requester through this handle.
  // It stays recorded even when the dispatcher shows nothing.
  WatchVideo::callBackObject = &requester.gameObject();
  WatchVideo::CallRewardedAd();
}
}  // namespace ads

// ---- the video lock ------------------------------------------------------------------------

void RewardedVideoAdCaller::onEnable() {
  // A name with no stored value reads as 0, so the lock stays. A stored 1 means it was opened
  // earlier: VideoWatches then repeats the toast and removes the object again.
  if (prefs().getInt(gameObject().name(), 0) == 1) {
    VideoWatches();
    return;
  }
  // The lock's own button does not react while the lock is in place; its watch control is
  // another widget of the screen.
  if (sg::Button* b = gameObject().getComponent<sg::Button>()) b->setEnabled(false);
}

void RewardedVideoAdCaller::WatchRewardedVideo() { ads::requestRewardedVideo(*this); }

void RewardedVideoAdCaller::VideoWatches() {
  // The object's name is the key, whatever it holds: the store takes an empty or a long key.
  ToastMessage::ShowToastMessage(ads::kRewardToast);
  log().line(ads::kRewardToast);
  // Stored under the object's name, so the next onEnable of an object with that name finds 1.
  // Locks that share a name are therefore opened together.
  prefs().setInt(gameObject().name(), 1);
  destroy(gameObject());
}

// ---- the rewarded-video button ---------------------------------------------------------------

void ConsumeAbleAds::WatchRewardedVideo() { ads::requestRewardedVideo(*this); }

void ConsumeAbleAds::VideoWatches() {
  ToastMessage::ShowToastMessage(ads::kRewardToast);
  log().line(ads::kRewardToast);
}
