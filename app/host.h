#pragma once
// The headless host: one runtime with the game's assets, a preferences store and physics.
#include <memory>
#include <string>

#include "platform/render/frame_data.h"
#include "platform/render/png_file.h"
#include "platform/runtime/runtime.h"

namespace sg {
class OffscreenRenderer;
}

namespace app {

struct HostOptions {
  std::string assetDir = SG_ASSET_DIR;
  std::string prefsPath;  // empty: the default location
  bool memoryPrefs = false;
  double fps = 60.0;
  bool echoLog = true;
  std::string screenshotDir;  // empty: the user's data folder's "screenshots"
  int screenWidth = 1280;
  int screenHeight = 720;
};

class Host {
 public:
  // Throws std::runtime_error with a clear message when the game's data cannot be read.
  explicit Host(const HostOptions& options);
  ~Host();
  sg::Runtime& runtime() { return *runtime_; }
  // The current frame as a picture at the screen's size times `scale`; GL starts on the first
  // picture, so a run that takes none never touches it.
  bool picture(int width, int height, sg::RgbaImage& out, std::string& error);
  bool writePicture(const std::string& path, int scale, std::string& error);
  // Whether GL has been started (only a picture starts it).
  bool rendererStarted() const;
  // The colours of the renderers' texture names (assets/textures.json).
  const sg::TextureColors& textureColors() const { return textureColors_; }
  // Boots the scene at list position 0.
  bool start(std::string* error = nullptr);

 private:
  sg::TextureColors textureColors_;
  std::unique_ptr<sg::OffscreenRenderer> renderer_;
  std::unique_ptr<sg::Runtime> runtime_;
};

}  // namespace app
