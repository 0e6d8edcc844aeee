#pragma once
// The second ad network as the game sees it: video placements by name, asked whether they are
// ready and then shown, optionally with a callback that reports how the showing ended.
#include <functional>
#include <string>

namespace sg::ads {

// The game's placements: the default one (also reached without a name) and the rewarded one.
inline constexpr const char* kDefaultPlacement = "video";
inline constexpr const char* kRewardedPlacement = "rewardedVideo";

// How a shown placement ended. A callback may also receive a number outside these three; the
// game ignores such a result.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

class SecondAdNetwork {
 public:
  virtual ~SecondAdNetwork() = default;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  // The default placement (asked for without a name).
  virtual bool isReady() const = 0;
  virtual bool isReady(const std::string& placementId) const = 0;
  virtual void show() = 0;
  virtual void show(const std::string& placementId, const ShowOptions& options) = 0;
};

}  // namespace sg::ads
