#pragma once
// The headless host: one runtime with the game's assets, a preferences store and physics.
#include <memory>
#include <string>

#include "platform/runtime/runtime.h"

namespace app {

struct HostOptions {
  std::string assetDir = SG_ASSET_DIR;
  std::string prefsPath;  // empty: the default location
  bool memoryPrefs = false;
  double fps = 60.0;
  bool echoLog = true;
};

class Host {
 public:
  // Throws std::runtime_error with a clear message when the game's data cannot be read.
  explicit Host(const HostOptions& options);
  sg::Runtime& runtime() { return *runtime_; }
  // Boots the scene at list position 0.
  bool start(std::string* error = nullptr);

 private:
  std::unique_ptr<sg::Runtime> runtime_;
};

}  // namespace app
