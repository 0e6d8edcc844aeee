/*
 * Plays both ad networks in memory, so that a script can decide when ads fill, fail, pay out and
 * close. Ad objects change their state at once, while their events wait for tick(), either posted
 * to the queue of the shared Core or raised when a load ends. tick() advances the frame count,
 * runs what is due and then ends loads begun on earlier frames. Steps a script asks for return
 * false when the ad's state does not allow them. Ad objects refer to Core weakly, so their load
 * and show calls do nothing once it is gone.
 */
#include "platform/ads_simulated/simulated_ads.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sg::ads {

bool isAdKind(const std::string& kind) {
  return kind == kFirstBanner || kind == kFirstInterstitial || kind == kFirstRewarded || kind == kSecondDefault ||
         kind == kSecondRewarded;
}

namespace {
// Declared ahead because Core holds pointers to these classes while their bodies need Core
// complete.
class SimBanner;
class SimInterstitial;
class SimRewarded;
class SimFirst;
class SimSecond;
}  // namespace

struct SimulatedAds::Core {
  long ticks = 0;  // ticks begun
  struct Due {
    long at;
    std::function<void()> fn;
  };
  // Entries due on the same tick run in the order they were posted. One posted during tick 5 with
  // the default delay is due on tick 6, so a handler's own post does not run in the tick that made
  // it.
  std::vector<Due> queue;
  // Runs `fn` from the tick `frames` frames after the current one.
  void post(std::function<void()> fn, int frames = 1) { queue.push_back({ticks + frames, std::move(fn)}); }

  AdLedger ledger;
  bool interstitialReady = true;
  bool rewardedReady = true;
  bool defaultReady = false;
  bool rewardedPlacementReady = false;
  std::string applicationId;
  bool firstInitialized = false;
  std::string gameId;
  bool secondInitialized = false;
  bool testMode = false;
  // The placement "rewardedVideo" being shown and whom to tell how it ended.
  bool placementShowing = false;
  std::function<void(ShowResult)> placementCallback;

  std::vector<std::shared_ptr<SimBanner>> banners;
  std::vector<std::shared_ptr<SimInterstitial>> loading;           // interstitials with a load in flight
  std::vector<std::weak_ptr<SimInterstitial>> shownInterstitials;  // those being shown
  std::shared_ptr<SimRewarded> rewarded;
  std::unique_ptr<SimFirst> first;
  std::unique_ptr<SimSecond> second;
};

using Core = SimulatedAds::Core;

namespace {

// A load in flight: when it started, and the failure it is to report, if any.
struct Load {
  long startedAt = 0;
  std::optional<std::string> failure;
};

class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  enum class State { Idle, Loading, Loaded };
  SimBanner(std::weak_ptr<Core> core, std::string id, AdSize size, AdPosition pos)
      : core_(std::move(core)), adUnitId(std::move(id)), size(size), position(pos) {}

  void loadAd(const AdRequest&) override {
    auto c = core_.lock();
    if (!c || destroyed) return;
    // Banners fill unless a script says the load fails.
    load = Load{c->ticks, std::nullopt};
    // A reload drops `loaded` until it completes, so the banner cannot be tapped in between;
    // `visible` is left alone.
    state = State::Loading;
    loaded = false;
  }
  void show() override {
    auto c = core_.lock();
    if (!c || destroyed) return;
    // Counts as shown whether or not an advertisement has loaded, and again on each repeated call.
    visible = true;
    c->ledger.noteShown(kFirstBanner);
  }
  void hide() override { visible = false; }
  void destroy() override {
    auto c = core_.lock();
    if (!c || destroyed) return;
    // Set once, so a second destroy() is not counted; loadEnds checks it, which stops a load in
    // flight from reporting.
    destroyed = true;
    visible = false;
    ++c->ledger.bannersDestroyed;
  }

  std::weak_ptr<Core> core_;
  std::string adUnitId;
  AdSize size;
  AdPosition position;
  State state = State::Idle;
  Load load;
  bool visible = false;
  bool destroyed = false;
  bool loaded = false;
  bool opened = false;  // its advertisement is open after a tap
};

class SimInterstitial final : public InterstitialAd, public std::enable_shared_from_this<SimInterstitial> {
 public:
  enum class State { Idle, Loading, Loaded, Showing, Used };
  SimInterstitial(std::weak_ptr<Core> core, std::string id) : core_(std::move(core)), adUnitId(std::move(id)) {}

  void loadAd(const AdRequest&) override {
    auto c = core_.lock();
    if (!c) return;
    ++c->ledger.interstitialLoads;
    if (state == State::Showing) return;
    // A repeat while loading starts the load over and forgets a scripted failure. If it comes from
    // a queued handler on the tick the load was due, the result moves to the next tick.
    load = Load{c->ticks, std::nullopt};
    if (state != State::Loading) c->loading.push_back(shared_from_this());
    state = State::Loading;
  }
  bool isLoaded() const override { return state == State::Loaded && !core_.expired(); }
  void show() override {
    auto c = core_.lock();
    if (!c || state != State::Loaded) return;
    state = State::Showing;
    c->ledger.noteShown(kFirstInterstitial);
    auto self = shared_from_this();
    std::erase_if(c->shownInterstitials, [](const std::weak_ptr<SimInterstitial>& w) {
      const auto i = w.lock();
      return !i || i->state != State::Showing;
    });
    c->shownInterstitials.push_back(self);
    // Shown on tick 10, it opens on 11 and closes on 12. The lambdas own the ad, so both events
    // come even if the game lets go of it.
    c->post([self] { self->onAdOpening.raise(*self, {}); });
    // The player closes it on the frame after it opened.
    c->post(
        [self] {
          // Set before the handlers run: loadAd ignores an ad that is still Showing, so a handler
          // could not reload it otherwise.
          self->state = State::Used;
          self->onAdClosed.raise(*self, {});
        },
        2);
  }

  std::weak_ptr<Core> core_;
  std::string adUnitId;
  State state = State::Idle;
  Load load;
};

class SimRewarded final : public RewardBasedVideoAd, public std::enable_shared_from_this<SimRewarded> {
 public:
  enum class State { Idle, Loading, Loaded, Showing };
  explicit SimRewarded(std::weak_ptr<Core> core) : core_(std::move(core)) {}

  void loadAd(const AdRequest&, const std::string& id) override {
    auto c = core_.lock();
    if (!c) return;
    ++c->ledger.rewardedLoads;
    adUnitId = id;
    // A video already loaded or playing stays as it is; a load in flight keeps going.
    if (state == State::Loaded || state == State::Showing) return;
    // Unlike the interstitial, a repeat keeps the first start tick and any scripted failure.
    if (state != State::Loading) load = Load{c->ticks, std::nullopt};
    state = State::Loading;
  }
  bool isLoaded() const override { return state == State::Loaded && !core_.expired(); }
  void show() override {
    auto c = core_.lock();
    if (!c || state != State::Loaded) return;
    state = State::Showing;
    paid = false;
    c->ledger.noteShown(kFirstRewarded);
    auto self = shared_from_this();
    // Nothing here ends the video: it stays Showing until closeRewarded().
    c->post([self] {
      self->onAdOpening.raise(*self, {});
      self->onAdStarted.raise(*self, {});
    });
  }

  std::weak_ptr<Core> core_;
  std::string adUnitId;
  State state = State::Idle;
  Load load;
  bool paid = false;  // the showing has paid out
};

class SimFirst final : public FirstAdNetwork {
 public:
  explicit SimFirst(Core& core, std::weak_ptr<Core> weak) : core_(core), weak_(std::move(weak)) {}
  void initialize(const std::string& applicationId) override {
    core_.applicationId = applicationId;
    core_.firstInitialized = true;
  }
  std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override {
    auto b = std::make_shared<SimBanner>(weak_, adUnitId, size, position);
    // Core keeps the banner for good, so lastBanner() can still report one that was destroyed.
    core_.banners.push_back(b);
    ++core_.ledger.bannersCreated;
    return b;
  }
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override {
    return std::make_shared<SimInterstitial>(weak_, adUnitId);
  }
  std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo() override {
    if (!core_.rewarded) core_.rewarded = std::make_shared<SimRewarded>(weak_);
    return core_.rewarded;
  }

 private:
  Core& core_;
  std::weak_ptr<Core> weak_;
};

class SimSecond final : public SecondAdNetwork {
 public:
  explicit SimSecond(Core& core) : core_(core) {}
  void initialize(const std::string& gameId, bool testMode) override {
    core_.gameId = gameId;
    core_.testMode = testMode;
    core_.secondInitialized = true;
  }
  // Readiness is the script's flag alone: initialize() is not required, and showing does not use
  // it up.
  bool isReady() const override { return core_.defaultReady; }
  bool isReady(const std::string& placementId) const override {
    if (placementId == kDefaultPlacement) return core_.defaultReady;
    if (placementId == kRewardedPlacement) return core_.rewardedPlacementReady;
    return false;  // a placement the game does not have
  }
  void show() override {
    if (!core_.defaultReady) return;
    core_.ledger.noteShown(kSecondDefault);
  }
  void show(const std::string& placementId, const ShowOptions& options) override {
    // A placement that is not ready is ignored, and the callback is not told.
    if (!isReady(placementId)) return;
    if (placementId == kRewardedPlacement) {
      core_.ledger.noteShown(kSecondRewarded);
      core_.placementShowing = true;
      core_.placementCallback = options.resultCallback;
      return;
    }
    // The default placement cannot be skipped: it reports its end on the next frame.
    core_.ledger.noteShown(kSecondDefault);
    if (auto cb = options.resultCallback) core_.post([cb] { cb(ShowResult::Finished); });
  }

 private:
  Core& core_;
};

// Whether a load in flight ends at tick `now`: it started on an earlier one.
template <class Ad>
bool loadEnds(const Ad& ad, long now) {
  // Strictly earlier: a load begun on tick 5 ends on tick 6, and one begun by a handler during
  // tick 6 waits for tick 7.
  return ad.state == Ad::State::Loading && ad.load.startedAt < now;
}

// Preferred over the template for banners. The explicit <SimBanner> picks the template; a plain
// loadEnds(b, now) would call this function again without end.
bool loadEnds(const SimBanner& b, long now) { return !b.destroyed && loadEnds<SimBanner>(b, now); }

// Ends a load that started before tick `now`: with its failure, loaded while loads of its kind
// fill, else with the network's no-fill failure. A load that is not due yet stays in flight.
template <class Ad>
void finishLoad(Ad& ad, long now, bool fills) {
  // Checked again for each ad, because a handler of one before it may have restarted this load.
  if (!loadEnds(ad, now)) return;
  if (ad.load.failure || !fills) {
    // The message is copied before the event because a handler may call loadAd at once, which
    // replaces ad.load. The state changes first for the same reason: the new load must not be
    // overwritten afterwards.
    const std::string message = ad.load.failure ? *ad.load.failure : std::string(SimulatedAds::kNoFill);
    ad.state = Ad::State::Idle;
    ad.onAdFailedToLoad.raise(ad, {message});
  } else {
    ad.state = Ad::State::Loaded;
    ad.onAdLoaded.raise(ad, {});
  }
}

void finishBannerLoad(SimBanner& b, long now) {
  if (!loadEnds(b, now)) return;
  if (b.load.failure) {
    const std::string message = *b.load.failure;
    b.state = SimBanner::State::Idle;
    b.onAdFailedToLoad.raise(b, {message});
  } else {
    b.state = SimBanner::State::Loaded;
    b.loaded = true;
    b.onAdLoaded.raise(b, {});
  }
}

}  // namespace

SimulatedAds::SimulatedAds() : core_(std::make_shared<Core>()) {
  // SimFirst needs a weak pointer to hand to its ads, and that exists only once the shared Core
  // does, so both networks are made here and not in Core.
  core_->first = std::make_unique<SimFirst>(*core_, core_);
  core_->second = std::make_unique<SimSecond>(*core_);
}

SimulatedAds::~SimulatedAds() = default;

FirstAdNetwork& SimulatedAds::first() { return *core_->first; }
SecondAdNetwork& SimulatedAds::second() { return *core_->second; }
const AdLedger& SimulatedAds::ledger() const { return core_->ledger; }

void SimulatedAds::tick() {
  // The core stays alive through the tick even if a handler ends the run.
  std::shared_ptr<Core> c = core_;
  const long now = ++c->ticks;
  // Handlers may post, load and destroy, so what they run over is a copy; but most frames have
  // nothing due and no load to end, and then there is nothing to copy.
  if (std::any_of(c->queue.begin(), c->queue.end(), [now](const Core::Due& d) { return d.at <= now; })) {
    std::vector<Core::Due> due;
    std::vector<Core::Due> later;
    for (auto& d : c->queue) (d.at <= now ? due : later).push_back(std::move(d));
    // The queue is replaced before anything runs, so what handlers post lands in it and not in the
    // list being walked.
    c->queue = std::move(later);
    for (auto& d : due) d.fn();
  }

  // Loads started on an earlier frame complete now, or report their failure.
  const auto ends = [now](const auto& ad) { return loadEnds(*ad, now); };
  if (std::any_of(c->banners.begin(), c->banners.end(), ends)) {
    const std::vector<std::shared_ptr<SimBanner>> banners = c->banners;
    for (const auto& b : banners) finishBannerLoad(*b, now);
  }
  if (std::any_of(c->loading.begin(), c->loading.end(), ends)) {
    const std::vector<std::shared_ptr<SimInterstitial>> loading = c->loading;
    for (const auto& i : loading) finishLoad(*i, now, c->interstitialReady);
  }
  // Drops what has loaded or failed; an ad that a handler sent back to loading stays listed.
  std::erase_if(c->loading, [](const auto& i) { return i->state != SimInterstitial::State::Loading; });
  if (c->rewarded && ends(c->rewarded)) {
    const std::shared_ptr<SimRewarded> r = c->rewarded;
    finishLoad(*r, now, c->rewardedReady);
  }
}

// The switch is read when a load ends, not when it starts: a load begun on tick 3 fails if this is
// turned off before tick 4. An ad already loaded stays loaded.
void SimulatedAds::setInterstitialReady(bool ready) { core_->interstitialReady = ready; }
void SimulatedAds::setRewardedReady(bool ready) { core_->rewardedReady = ready; }

bool SimulatedAds::failInterstitialLoad(const std::string& message) {
  if (core_->loading.empty()) return false;
  // Takes the load listed last. The failure is raised when that load ends, and it wins over the
  // fill switch.
  auto& i = core_->loading.back();
  i->load.failure = message;
  return true;
}

bool SimulatedAds::failRewardedLoad(const std::string& message) {
  auto r = core_->rewarded;
  if (!r || r->state != SimRewarded::State::Loading) return false;
  r->load.failure = message;
  return true;
}

bool SimulatedAds::payRewarded(double amount, const std::string& type) {
  auto r = core_->rewarded;
  // A video pays once per showing, and only before it is closed.
  if (!r || r->state != SimRewarded::State::Showing || r->paid) return false;
  r->paid = true;
  // Paying and then closing in the same frame raises the reward first and the close after it, as
  // the queue keeps their order.
  core_->post([r, reward = Reward{type, amount}] { r->onAdRewarded.raise(*r, reward); });
  return true;
}

bool SimulatedAds::closeRewarded() {
  auto r = core_->rewarded;
  if (!r || r->state != SimRewarded::State::Showing) return false;
  // Idle at once, so a new load may start before onAdClosed is raised on the next tick.
  r->state = SimRewarded::State::Idle;
  core_->post([r] { r->onAdClosed.raise(*r, {}); });
  return true;
}

bool SimulatedAds::leaveRewarded() {
  auto r = core_->rewarded;
  if (!r || r->state != SimRewarded::State::Showing) return false;
  core_->post([r] { r->onAdLeavingApplication.raise(*r, {}); });
  return true;
}

bool SimulatedAds::leaveInterstitial() {
  // Newest first. For a show on tick 10, leaving after the opening on tick 11 is queued behind the
  // close, so onAdClosed comes before it on tick 12.
  for (auto it = core_->shownInterstitials.rbegin(); it != core_->shownInterstitials.rend(); ++it) {
    std::shared_ptr<SimInterstitial> i = it->lock();
    if (!i || i->state != SimInterstitial::State::Showing) continue;
    core_->post([i] { i->onAdLeavingApplication.raise(*i, {}); });
    return true;
  }
  return false;
}

namespace {
// The banner created last, when it is live.
std::shared_ptr<SimBanner> liveBanner(Core& c) {
  // Looks at the newest only: an older banner that still lives is not returned when the newest is
  // destroyed.
  if (c.banners.empty() || c.banners.back()->destroyed) return nullptr;
  return c.banners.back();
}
}  // namespace

bool SimulatedAds::failBannerLoad(const std::string& message) {
  auto b = liveBanner(*core_);
  if (!b || b->state != SimBanner::State::Loading) return false;
  b->load.failure = message;
  return true;
}

bool SimulatedAds::openBanner() {
  auto b = liveBanner(*core_);
  if (!b || !b->visible || !b->loaded || b->opened) return false;
  b->opened = true;
  core_->post([b] { b->onAdOpening.raise(*b, {}); });
  return true;
}

bool SimulatedAds::closeBanner() {
  auto b = liveBanner(*core_);
  // Visibility is not asked for, so an open advertisement can be closed after the banner was
  // hidden.
  if (!b || !b->opened) return false;
  b->opened = false;
  core_->post([b] { b->onAdClosed.raise(*b, {}); });
  return true;
}

bool SimulatedAds::leaveBanner() {
  auto b = liveBanner(*core_);
  if (!b || !b->visible || !b->loaded) return false;
  core_->post([b] { b->onAdLeavingApplication.raise(*b, {}); });
  return true;
}

const std::string& SimulatedAds::applicationId() const { return core_->applicationId; }
bool SimulatedAds::firstInitialized() const { return core_->firstInitialized; }

SimulatedAds::BannerState SimulatedAds::lastBanner() const {
  BannerState s;
  if (core_->banners.empty()) return s;
  const SimBanner& b = *core_->banners.back();
  s.exists = true;
  s.adUnitId = b.adUnitId;
  s.size = b.size;
  s.position = b.position;
  s.visible = b.visible;
  s.destroyed = b.destroyed;
  s.loaded = b.loaded;
  s.opened = b.opened;
  return s;
}

int SimulatedAds::liveBanners() const {
  return static_cast<int>(
      std::count_if(core_->banners.begin(), core_->banners.end(), [](const auto& b) { return !b->destroyed; }));
}

void SimulatedAds::setDefaultReady(bool ready) { core_->defaultReady = ready; }
void SimulatedAds::setRewardedPlacementReady(bool ready) { core_->rewardedPlacementReady = ready; }

bool SimulatedAds::endRewardedPlacement(int result) {
  if (!core_->placementShowing) return false;
  core_->placementShowing = false;
  // Takes the callback out and then clears the slot, as a moved-from std::function has no
  // specified content.
  auto cb = std::move(core_->placementCallback);
  core_->placementCallback = nullptr;
  // ShowResult has int as its fixed underlying type, so a number such as 7 can be cast and reaches
  // the callback as it is.
  if (cb) core_->post([cb, result] { cb(static_cast<ShowResult>(result)); });
  return true;
}

const std::string& SimulatedAds::gameId() const { return core_->gameId; }
bool SimulatedAds::secondInitialized() const { return core_->secondInitialized; }
bool SimulatedAds::secondTestMode() const { return core_->testMode; }

}  // namespace sg::ads
