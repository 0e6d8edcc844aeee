/*
 * Runs the first network's banner, interstitial and rewarded video from class-wide state. start()
 * initialises the network, stores the services reference that later operations resolve, and
 * requests all three ads. A request gets an ad object, attaches static handlers and starts the
 * load; the show, hide and destroy operations then act on the stored object. Network events come
 * back to the handlers, which log them, and the rewarded one also messages the object recorded in
 * WatchVideo::callBackObject. The ad unit ids are read from AdsIds at each request, so AdsIds must
 * have published them before start() runs here.
 */
#include "ads/admob_intilization.h"

#include <charconv>
#include <utility>

#include "ads/ads_ids.h"
#include "ads/watch_video.h"
#include "device/toast_message.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

#ifndef SG_AD_APP_ID
// Applies when the build defines no identifier of its own; a definition made earlier takes
// precedence.
#define SG_AD_APP_ID "stuntgame-ads-app"
#endif

const char* const AdmobIntilization::kApplicationId = SG_AD_APP_ID;
// The three ad objects are null until their Request operations fill them, so the operations that
// use them test for null first.
std::shared_ptr<sg::ads::BannerView> AdmobIntilization::bannerView;
std::shared_ptr<sg::ads::InterstitialAd> AdmobIntilization::interstitial;
std::shared_ptr<sg::ads::RewardBasedVideoAd> AdmobIntilization::rewardBasedVideo;
sg::Handle<AdmobIntilization> AdmobIntilization::_instance;
sg::ServicesRef AdmobIntilization::services_;
// Weak, so remembering which object carries the handlers does not keep it alive. Once that object
// is gone lock() gives null, which differs from any new object, and the new one gets its own
// handlers.
std::weak_ptr<sg::ads::RewardBasedVideoAd> AdmobIntilization::handlersOn_;

namespace {
// Null both when the runtime has gone and when it has no first network, so the request operations
// need a single test for the two cases.
sg::ads::FirstAdNetwork* network(const sg::ServicesRef& ref) {
  sg::Services* s = ref.get();
  return s ? s->find<sg::ads::FirstAdNetwork>() : nullptr;
}

// A template because the interstitial and the rewarded video are different types that both offer
// isLoaded(). The banner's state is described without it, from the pointer alone.
template <class Ad>
sg::Value adState(const std::shared_ptr<Ad>& ad) {
  if (!ad) return sg::Value::null();
  return sg::Value::ofString(ad->isLoaded() ? "loaded" : "not loaded");
}
}  // namespace

// Reaches the private class-wide state for the registry.
struct AdmobIntilizationRegistration {
  static void classWide(sg::TypeBuilder<AdmobIntilization>& t) {
    using A = AdmobIntilization;
    t.classWide(&A::bannerView)
        .classWide(&A::interstitial)
        .classWide(&A::rewardBasedVideo)
        .classWide(&A::services_)
        .classWide(&A::handlersOn_);
  }
};

SG_COMPONENT(AdmobIntilization) {
  // The network's objects read as their state: no object yet, or whether it has loaded.
  t.staticReadOnly("bannerView", sg::FieldKind::String,
                   [] { return AdmobIntilization::bannerView ? sg::Value::ofString("banner") : sg::Value::null(); })
      .staticReadOnly("interstitial", sg::FieldKind::String, [] { return adState(AdmobIntilization::interstitial); })
      .staticReadOnly("rewardBasedVideo", sg::FieldKind::String,
                      [] { return adState(AdmobIntilization::rewardBasedVideo); })
      .staticField("_instance", &AdmobIntilization::_instance);
  AdmobIntilizationRegistration::classWide(t);
  // The class-wide operations, bound through the component for buttons and scripts; each logs one
  // line when no service has started.
  const std::pair<const char*, void (*)()> operations[] = {
      {"RequestRewardBasedVideo", &AdmobIntilization::RequestRewardBasedVideo},
      {"ShowRewardedAds", &AdmobIntilization::ShowRewardedAds},
      {"RequestInterstitial", &AdmobIntilization::RequestInterstitial},
      {"ShowInterstialAd", &AdmobIntilization::ShowInterstialAd},
      {"RequestBanner", &AdmobIntilization::RequestBanner},
      {"DestoryBanner", &AdmobIntilization::DestoryBanner},
      {"HideBanner", &AdmobIntilization::HideBanner},
      {"ShowBanner", &AdmobIntilization::ShowBanner},
  };
  for (const auto& entry : operations) {
    const char* name = entry.first;
    void (*operation)() = entry.second;
    // The lambda outlives the local table, so it captures the name pointer and the function
    // pointer by value; the name stays valid because it points at a string literal.
    t.method(name, [name, operation](AdmobIntilization& c) {
      // The operations return silently when nothing is registered, so this check is what gives a
      // button or script its log line.
      if (ads::firstNetworkService(c, name)) operation();
    });
  }
}

namespace ads {
// The answer depends on the class-wide registration alone; the caller supplies its log and its
// type name for the message.
bool firstNetworkService(sg::Component& caller, const char* what) {
  if (AdmobIntilization::registered()) return true;
  caller.log().line(caller.typeName() + ": no first ad network service has started; " + what + " does nothing");
  return false;
}

std::string amountText(double amount) {
  // The shortest text that reads back as the same double needs at most 24 characters, so 64 are
  // enough and the conversion cannot run out of room. For example 10.0 becomes "10" and 0.5
  // becomes "0.5".
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, amount);
  // to_chars writes no terminating zero, so the string is built from the range that ends at r.ptr.
  return std::string(buf, r.ptr);
}
}  // namespace ads

void AdmobIntilization::start() {
  // Looked up through the component's own services, because the class-wide reference is not set by
  // this object until a network is known to exist.
  sg::ads::FirstAdNetwork* net = services().find<sg::ads::FirstAdNetwork>();
  if (!net) {
    // Qualified because the static log(const std::string&) of this class hides the inherited
    // log(). The static one would also drop the line when services_ has not been set.
    Component::log().line("AdmobIntilization: this build has no first ad network");
    // Leaves services_ as it was, so an object without a network does not register itself.
    return;
  }
  // Comes before the three requests, so the network is initialised by the time an ad is asked for.
  net->initialize(kApplicationId);
  // The requests below reach the network through the class-wide reference.
  services_ = services().ref();
  RequestRewardBasedVideo();
  RequestInterstitial();
  RequestBanner();
  _instance = this;
}

bool AdmobIntilization::registered() { return services_.get() != nullptr; }

// The handlers are static and can fire after the service's scene is unloaded, so they log through
// the class-wide reference. Once the runtime has gone the line is dropped.
void AdmobIntilization::log(const std::string& line) {
  if (sg::Services* s = services_.get()) s->log().line(line);
}

void AdmobIntilization::RequestRewardBasedVideo() {
  sg::ads::FirstAdNetwork* net = network(services_);
  if (!net) return;
  rewardBasedVideo = net->rewardBasedVideo();
  // The network keeps one rewarded-video object for the run: its handlers are attached once, so
  // every event reaches each handler exactly once however often a video is requested.
  if (handlersOn_.lock() != rewardBasedVideo) {
    // On the first request lock() is null and the object is not, so the handlers are added. On the
    // second both sides are the same object, so the block is skipped and just the load below runs.
    handlersOn_ = rewardBasedVideo;
    rewardBasedVideo->onAdLoaded.add(&HandleRewardBasedVideoLoaded);
    rewardBasedVideo->onAdFailedToLoad.add(&HandleRewardBasedVideoFailedToLoad);
    rewardBasedVideo->onAdOpening.add(&HandleRewardBasedVideoOpened);
    rewardBasedVideo->onAdStarted.add(&HandleRewardBasedVideoStarted);
    rewardBasedVideo->onAdRewarded.add(&HandleRewardBasedVideoRewarded);
    rewardBasedVideo->onAdClosed.add(&HandleRewardBasedVideoClosed);
    rewardBasedVideo->onAdLeavingApplication.add(&HandleRewardBasedVideoLeftApplication);
  }
  // Runs on every request, outside the block above, and after the handlers are attached so that
  // they see this load's events.
  rewardBasedVideo->loadAd(sg::ads::AdRequest{}, AdsIds::admobReward);
}

void AdmobIntilization::ShowRewardedAds() {
  // Does not ask whether the video has loaded; WatchVideo and the test panel call
  // HasRewardedAvaiable() before coming here.
  if (registered() && rewardBasedVideo) rewardBasedVideo->show();
}

bool AdmobIntilization::HasRewardedAvaiable() {
  return registered() && rewardBasedVideo && rewardBasedVideo->isLoaded();
}

void AdmobIntilization::RequestInterstitial() {
  sg::ads::FirstAdNetwork* net = network(services_);
  if (!net) return;
  // Unlike the rewarded video, each request creates a new object. Its handlers are therefore
  // attached every time, with no check for an earlier attachment.
  interstitial = net->createInterstitial(AdsIds::admobInter);
  interstitial->onAdLoaded.add(&HandleOnAdLoadedIntersital);
  interstitial->onAdFailedToLoad.add(&HandleOnAdFailedToLoadIntersital);
  interstitial->onAdOpening.add(&HandleOnAdOpenedIntersital);
  interstitial->onAdClosed.add(&HandleOnAdClosedIntersital);
  interstitial->onAdLeavingApplication.add(&HandleOnAdLeavingApplicationIntersital);
  // Last, so that the handlers are in place before the load can report success or failure.
  interstitial->loadAd(sg::ads::AdRequest{});
}

void AdmobIntilization::ShowInterstialAd() {
  if (registered() && interstitial) interstitial->show();
}

bool AdmobIntilization::HasAdmobInterstialAvaible() {
  if (!registered()) return false;
  // A missing interstitial and one that is still loading are treated alike: both lead to a new
  // request, which replaces the stored object.
  if (!interstitial || !interstitial->isLoaded()) RequestInterstitial();
  // Null is tested again because RequestInterstitial() returns without creating an object when it
  // finds no network.
  return interstitial && interstitial->isLoaded();
}

void AdmobIntilization::RequestBanner() {
  sg::ads::FirstAdNetwork* net = network(services_);
  if (!net) return;
  // A new banner each time; the one it replaces stays as it is.
  bannerView = net->createBanner(AdsIds::admobBan, sg::ads::kStandardBanner, AdsIds::_adsposition);
  // The banner is a new object as well, so these handlers are added once to each banner.
  bannerView->onAdLoaded.add(&HandleOnAdLoaded);
  bannerView->onAdFailedToLoad.add(&HandleOnAdFailedToLoad);
  bannerView->onAdOpening.add(&HandleOnAdOpened);
  bannerView->onAdClosed.add(&HandleOnAdClosed);
  bannerView->onAdLeavingApplication.add(&HandleOnAdLeavingApplication);
  bannerView->loadAd(sg::ads::AdRequest{});
  // On screen at once, without waiting for the loaded event.
  bannerView->show();
}

void AdmobIntilization::DestoryBanner() {
  if (registered() && bannerView) bannerView->destroy();
}

void AdmobIntilization::HideBanner() {
  // The object stays in bannerView, so ShowBanner acts on the same banner without a new request.
  if (registered() && bannerView) bannerView->hide();
}

void AdmobIntilization::ShowBanner() {
  if (registered() && bannerView) bannerView->show();
}

// ---- events ---------------------------------------------------------------------------------

void AdmobIntilization::HandleOnAdLoaded(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleAdLoaded event received");
}
void AdmobIntilization::HandleOnAdFailedToLoad(sg::ads::AdObject&, const sg::ads::AdFailedToLoadEventArgs& args) {
  log("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void AdmobIntilization::HandleOnAdOpened(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleAdOpened event received");
}
void AdmobIntilization::HandleOnAdClosed(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleAdClosed event received");
}
void AdmobIntilization::HandleOnAdLeavingApplication(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleAdLeavingApplication event received");
}

void AdmobIntilization::HandleOnAdLoadedIntersital(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  // The interstitial handlers log the same texts as the banner's, so a log line alone does not
  // tell which of the two an event came from.
  log("HandleAdLoaded event received");
}
void AdmobIntilization::HandleOnAdFailedToLoadIntersital(sg::ads::AdObject&,
                                                         const sg::ads::AdFailedToLoadEventArgs& args) {
  log("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void AdmobIntilization::HandleOnAdOpenedIntersital(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleAdOpened event received");
}
void AdmobIntilization::HandleOnAdClosedIntersital(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleAdClosed event received");
}
void AdmobIntilization::HandleOnAdLeavingApplicationIntersital(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleAdLeavingApplication event received");
}

// A further handler for the rewarded video belongs in the guarded block of
// RequestRewardBasedVideo. Added outside it, the handler would be attached again by every request
// and run several times for one event.
void AdmobIntilization::HandleRewardBasedVideoLoaded(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleRewardBasedVideoLoaded event received");
}
void AdmobIntilization::HandleRewardBasedVideoFailedToLoad(sg::ads::AdObject&,
                                                           const sg::ads::AdFailedToLoadEventArgs& args) {
  log("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}
void AdmobIntilization::HandleRewardBasedVideoOpened(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleRewardBasedVideoOpened event received");
}
void AdmobIntilization::HandleRewardBasedVideoStarted(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleRewardBasedVideoStarted event received");
}
// The payout goes to whatever object WatchVideo::callBackObject names when the event arrives, not
// to one remembered with the video. A request made in between therefore changes who is paid.
void AdmobIntilization::HandleRewardBasedVideoRewarded(sg::ads::AdObject&, const sg::ads::Reward& args) {
  // The requester may be gone by now (the player left its screen): then no message.
  if (sg::GameObject* requester = WatchVideo::callBackObject.get()) requester->sendMessage("VideoWatches");
  ToastMessage::ShowToastMessage(ads::kRewardToast);
  // An amount of 10 with the type "coins" ends the line in "for 10 coins".
  log("HandleRewardBasedVideoRewarded event received for " + ads::amountText(args.Amount) + " " + args.Type);
}
void AdmobIntilization::HandleRewardBasedVideoClosed(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  ToastMessage::ShowToastMessage(ads::kRewardToast);
  log("HandleRewardBasedVideoClosed event received");
}
void AdmobIntilization::HandleRewardBasedVideoLeftApplication(sg::ads::AdObject&, const sg::ads::EventArgs&) {
  log("HandleRewardBasedVideoLeftApplication event received");
}
