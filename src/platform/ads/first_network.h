#pragma once
// The first ad network as the game sees it: a banner, interstitials and the one rewarded-video
// object the network keeps for the whole run. Each is loaded with a request, shown on demand and
// reports its events through the network (on the main thread, on a later frame than the call that
// caused them). A real SDK binds here as a backend; game components only see these interfaces.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sg::ads {

// Where a banner is anchored: values 0 to 6, in this order.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdSize {
  int width = 0;
  int height = 0;
  bool operator==(const AdSize&) const = default;
};
// The network's standard banner size.
inline constexpr AdSize kStandardBanner{320, 50};

// An ad request. The game's requests are empty: no keywords, no targeting, no test devices.
struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::string> testDevices;
  bool empty() const { return keywords.empty() && testDevices.empty(); }
};

struct EventArgs {};
struct AdFailedToLoadEventArgs {
  std::string Message;
};
struct Reward {
  std::string Type;
  double Amount = 0.0;
};

class AdObject;

// One event of an ad object: handlers run in the order they were attached, each exactly once
// per occurrence. Handlers may attach further handlers while the event runs.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(AdObject& sender, const Args& args)>;
  void add(Handler h) { handlers_.push_back(std::move(h)); }
  std::size_t handlerCount() const { return handlers_.size(); }
  void raise(AdObject& sender, const Args& args) const {
    const std::vector<Handler> now = handlers_;
    for (const Handler& h : now) h(sender, args);
  }

 private:
  std::vector<Handler> handlers_;
};

class AdObject {
 public:
  virtual ~AdObject() = default;
};

class BannerView : public AdObject {
 public:
  AdEvent<EventArgs> onAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
  AdEvent<EventArgs> onAdOpening;
  AdEvent<EventArgs> onAdClosed;
  AdEvent<EventArgs> onAdLeavingApplication;

  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
};

class InterstitialAd : public AdObject {
 public:
  AdEvent<EventArgs> onAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
  AdEvent<EventArgs> onAdOpening;
  AdEvent<EventArgs> onAdClosed;
  AdEvent<EventArgs> onAdLeavingApplication;

  virtual void loadAd(const AdRequest& request) = 0;
  // True when the advertisement can be shown now.
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

class RewardBasedVideoAd : public AdObject {
 public:
  AdEvent<EventArgs> onAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
  AdEvent<EventArgs> onAdOpening;
  AdEvent<EventArgs> onAdStarted;
  AdEvent<Reward> onAdRewarded;
  AdEvent<EventArgs> onAdClosed;
  AdEvent<EventArgs> onAdLeavingApplication;

  virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

class FirstAdNetwork {
 public:
  virtual ~FirstAdNetwork() = default;
  virtual void initialize(const std::string& applicationId) = 0;
  virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
  // The network's one rewarded-video object: every call returns the same object.
  virtual std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo() = 0;
};

}  // namespace sg::ads
