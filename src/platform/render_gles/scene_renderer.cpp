/*
 * Builds a frame description from the scenes and has GLES draw it, either into the framebuffer
 * bound at the time or into an offscreen target whose pixels are read back. Windowed and headless
 * drawing end in the same draw step, but the headless side first creates its own EGL context on
 * the first request and remembers a failed start. Screen captures come in through a handler on the
 * device, which asks a callback for an image and writes it as a PNG.
 */
#include "platform/render_gles/scene_renderer.h"

#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/render_gles/egl_offscreen.h"

namespace sg {

// The font loads first because the GL side is set up from it. If it fails, GL is not touched and
// error keeps the font's reason.
bool SceneRenderer::init(std::string& error) { return font_.load(error) && gl_.init(font_, looks_->meshes, error); }

void SceneRenderer::drawScreen(SceneManager& scenes, float seconds, int width, int height) {
  draw(scenes, seconds, width, height, screenQuality_);
}

void SceneRenderer::draw(SceneManager& scenes, float seconds, int width, int height, const DrawQuality& quality) {
  // Refills frame_, so lastFrame() shows whichever was drawn last, the screen or a picture.
  buildFrame(scenes, font_, *looks_, width, height, seconds, frame_, quality);
  gl_.draw(frame_);
}

bool SceneRenderer::picture(SceneManager& scenes, float seconds, int width, int height, RgbaImage& out,
                            std::string& error) {
  if (!target_.bind(width, height, error)) return false;
  draw(scenes, seconds, width, height, DrawQuality{});
  target_.read(out);
  // The window goes on drawing into its own framebuffer, not into the picture's.
  target_.restore();
  return true;
}

OffscreenRenderer::OffscreenRenderer() = default;
OffscreenRenderer::~OffscreenRenderer() {
  // GL objects go while their context is current.
  if (egl_) egl_->makeCurrent();
  renderer_.reset();
  egl_.reset();
}

bool OffscreenRenderer::picture(SceneManager& scenes, float seconds, int width, int height, RgbaImage& out,
                                std::string& error) {
  if (!failure_.empty()) {
    error = failure_;
    return false;
  }
  if (!renderer_) {
    egl_ = EglOffscreen::create(error);
    auto r = std::make_unique<SceneRenderer>();
    // The looks are passed on only here, so they have to be set before the first picture.
    r->setLooks(looks_);
    if (!egl_ || !r->init(error)) {
      failure_ = error;
      return false;
    }
    // Kept only after init succeeded, so started() stays false after a failed start.
    renderer_ = std::move(r);
  }
  // Another context may have become current since the last picture. This failure is not stored in
  // failure_, so the next request tries again.
  if (!egl_->makeCurrent()) {
    error = "EGL lost its context";
    return false;
  }
  return renderer_->picture(scenes, seconds, width, height, out, error);
}

bool writeScreenPng(const Device& device, const PictureFn& picture, const std::string& path, int scale,
                    std::string& error) {
  // Widened before multiplying, so a huge scale cannot overflow int ahead of the check below.
  const long long w = static_cast<long long>(device.screenWidth()) * scale;
  const long long h = static_cast<long long>(device.screenHeight()) * scale;
  // A 1080x1920 screen passes at scale 8 (8640x15360) and is refused at 9, where the height would
  // be 17280.
  if (scale < 1 || w > 16384 || h > 16384) {
    error = "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " is too large";
    return false;
  }
  RgbaImage image;
  return picture(static_cast<int>(w), static_cast<int>(h), image, error) && writePng(path, image, error);
}

void installScreenCapture(Device& device, Log& log, PictureFn picture,
                          std::function<void(const std::string& path)> written) {
  // The device and log are held by reference and must outlive the handler; the two callbacks are
  // moved into it.
  device.setCaptureHandler([&device, &log, picture = std::move(picture), written = std::move(written)](
                               const std::string& path, int scale, std::string& error) {
    const bool ok = writeScreenPng(device, picture, path, scale, error);
    if (!ok) log.line("screenshot not written: " + path + ": " + error);
    if (ok && written) written(path);
    return ok;
  });
}

}  // namespace sg
