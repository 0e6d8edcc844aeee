#pragma once
// Draws what the loaded scenes show, with the current GLES 3.0 context: to the screen the
// context draws on (the window), or into a picture.
#include <functional>
#include <memory>
#include <string>

#include "platform/render/font.h"
#include "platform/render/frame_data.h"
#include "platform/render/png_file.h"
#include "platform/render_gles/gl_target.h"
#include "platform/render_gles/gles_renderer.h"

namespace sg {

class Device;
class Log;
class SceneManager;

class SceneRenderer {
 public:
  // Needs the context current and its GL functions loaded, and the looks set.
  bool init(std::string& error);
  // Into the framebuffer bound now (a window's own), in the quality set for the screen.
  void drawScreen(SceneManager& scenes, float seconds, int width, int height);
  // How finely drawScreen draws; pictures are always drawn in the full look.
  void setScreenQuality(const DrawQuality& quality) { screenQuality_ = quality; }
  // Into a picture of width x height.
  bool picture(SceneManager& scenes, float seconds, int width, int height, RgbaImage& out, std::string& error);
  const FrameData& lastFrame() const { return frame_; }
  // The texture colours and meshes renderers name; before init, which uploads the meshes.
  void setLooks(std::shared_ptr<const Looks> looks) { looks_ = std::move(looks); }

 private:
  Font font_;
  std::shared_ptr<const Looks> looks_ = std::make_shared<Looks>();
  GlesRenderer gl_;
  void draw(SceneManager& scenes, float seconds, int width, int height, const DrawQuality& quality);
  FrameData frame_;
  GlTarget target_;
  DrawQuality screenQuality_;
};

class EglOffscreen;

// The renderer of headless runs: nothing of GL is touched until the first picture is asked for,
// so runs that take no pictures need no GL at all.
class OffscreenRenderer {
 public:
  OffscreenRenderer();
  ~OffscreenRenderer();
  bool picture(SceneManager& scenes, float seconds, int width, int height, RgbaImage& out, std::string& error);
  bool started() const { return renderer_ != nullptr; }
  void setLooks(std::shared_ptr<const Looks> looks) { looks_ = std::move(looks); }

 private:
  std::shared_ptr<const Looks> looks_ = std::make_shared<Looks>();
  std::unique_ptr<EglOffscreen> egl_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::string failure_;  // set once starting failed; later requests fail the same way at once
};

// The game's screen as a picture of the given size, at the game's current time.
using PictureFn = std::function<bool(int width, int height, RgbaImage& out, std::string& error)>;
// Makes the device's screen captures write PNGs drawn by `picture`; failures go to the log, and
// `written` (when given) is told the path of each picture written.
void installScreenCapture(Device& device, Log& log, PictureFn picture,
                          std::function<void(const std::string& path)> written = nullptr);
// Writes the current frame at the device's screen size times `scale` to a PNG file.
bool writeScreenPng(const Device& device, const PictureFn& picture, const std::string& path, int scale,
                    std::string& error);

}  // namespace sg
