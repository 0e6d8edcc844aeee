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

// Where the game's assets are: beside an installed program, share/stuntgame/assets next to its
// bin folder (found from the program's own path, so an installed tree can be moved). A program
// run from the build folder it was built in, with nothing installed beside it, plays the assets
// of the clone it was built from. Anywhere else the answer is the installed place even when it
// is missing, so that the game stops naming where it looked. "" when the program's own path is
// unknown.
std::string defaultAssetDir();

struct HostOptions {
  std::string assetDir = defaultAssetDir();  // `--assets DIR` plays from another folder
  std::string prefsPath;                     // empty: the default location
  bool memoryPrefs = false;
  double fps = 60.0;  // kMinFps to kMaxFps
  bool echoLog = true;
  std::string screenshotDir;  // empty: the user's data folder's "screenshots"
  int screenWidth = 1280;
  int screenHeight = 720;
};

// Frame rates the game runs at, in frames per second. Below 1 a frame is a wait of more than a
// second; at 1e-20 the first frame would never end. Above 1000 a frame is shorter than anything
// the game measures.
inline constexpr double kMinFps = 1.0;
inline constexpr double kMaxFps = 1000.0;

// Reads a frame rate (`--fps N`, the script's `fps N`); false with the reason in `error` when the
// text is not a number from kMinFps to kMaxFps.
bool parseFrameRate(const std::string& text, double& fps, std::string& error);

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
  // The colours of the renderers' texture names (assets/textures.json) and the meshes they
  // name (assets/meshes).
  const std::shared_ptr<const sg::Looks>& looks() const { return looks_; }
  // Boots the scene at list position 0.
  bool start(std::string* error = nullptr);

 private:
  std::shared_ptr<const sg::Looks> looks_;
  std::unique_ptr<sg::OffscreenRenderer> renderer_;
  std::unique_ptr<sg::Runtime> runtime_;
};

}  // namespace app
