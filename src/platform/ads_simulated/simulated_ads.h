#pragma once
// Simulated stand-ins for the two ad networks, with the controls that scripts and tests drive
// them by. They behave like real networks: every load ends on a later frame than the call that
// started it, in a fill or a failure; a shown advertisement reports its opening and closing on
// later frames; a rewarded video pays out only when its viewer has watched it, and at most once
// a showing. Each of the first network's events can be raised from here. The runtime calls
// tick() once a frame; every event is delivered from there, on the main thread.
//
// Objects the game keeps after their network is gone (a class-wide interstitial outliving its
// runtime in tests) stay valid and do nothing.
#include <map>
#include <memory>
#include <string>

#include "platform/ads/first_network.h"
#include "platform/ads/second_network.h"

namespace sg::ads {

// The kinds of advertisement a player sees, as scripts name them.
inline constexpr const char* kFirstBanner = "first.banner";
inline constexpr const char* kFirstInterstitial = "first.interstitial";
inline constexpr const char* kFirstRewarded = "first.rewarded";
inline constexpr const char* kSecondDefault = "second.default";
inline constexpr const char* kSecondRewarded = "second.rewardedVideo";
bool isAdKind(const std::string& kind);

// What was shown and what loads were started.
struct AdLedger {
  std::string lastShown;
  std::map<std::string, int, std::less<>> shown;
  int interstitialLoads = 0;
  int rewardedLoads = 0;
  int bannersCreated = 0;
  int bannersDestroyed = 0;
  void noteShown(const char* kind) {
    lastShown = kind;
    ++shown[kind];
  }
  int count(const std::string& kind) const {
    auto it = shown.find(kind);
    return it == shown.end() ? 0 : it->second;
  }
};

class SimulatedAds {
 public:
  SimulatedAds();
  ~SimulatedAds();
  SimulatedAds(const SimulatedAds&) = delete;
  SimulatedAds& operator=(const SimulatedAds&) = delete;

  FirstAdNetwork& first();
  SecondAdNetwork& second();

  // Delivers everything that has come due: called once at the start of every frame.
  void tick();

  const AdLedger& ledger() const;

  // ---- first network ----
  // Whether loads of that kind fill on the next frame (true, the default) or fail then with the
  // network's kNoFill message.
  void setInterstitialReady(bool ready);
  void setRewardedReady(bool ready);
  static constexpr const char* kNoFill = "No fill";
  // The interstitial load in flight (the newest one) reports a failure on the next frame;
  // false when no interstitial is loading.
  bool failInterstitialLoad(const std::string& message);
  bool failRewardedLoad(const std::string& message);
  // The rewarded video being shown pays out / is closed (on the next frame); false when no
  // rewarded video is being shown, or when it has paid out already.
  bool payRewarded(double amount, const std::string& type);
  bool closeRewarded();
  // The player taps the rewarded video being shown and leaves the game for the advertiser.
  bool leaveRewarded();
  // The same from the interstitial being shown (before it closes itself).
  bool leaveInterstitial();
  // The banner: its load in flight reports a failure instead of filling; the player taps the
  // banner on screen (it opens its advertisement), closes that advertisement, or leaves the game
  // from it. Each event comes on the next frame; false when the banner is not in that state.
  bool failBannerLoad(const std::string& message);
  bool openBanner();
  bool closeBanner();
  bool leaveBanner();
  const std::string& applicationId() const;
  bool firstInitialized() const;
  // The banner created last: its ad unit id, position and whether it is on screen.
  struct BannerState {
    bool exists = false;
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool visible = false;
    bool destroyed = false;
    bool loaded = false;
    bool opened = false;
  };
  BannerState lastBanner() const;
  // Banners created and not destroyed.
  int liveBanners() const;

  // ---- second network ----
  void setDefaultReady(bool ready);
  void setRewardedPlacementReady(bool ready);
  // The "rewardedVideo" placement being shown ends with `result` (a number outside the three
  // results is passed on as it is); false when none is being shown.
  bool endRewardedPlacement(int result);
  const std::string& gameId() const;
  bool secondInitialized() const;
  bool secondTestMode() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace sg::ads
