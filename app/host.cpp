#include "app/host.h"

#include <stdexcept>

#include "platform/assets/assets.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/scene_renderer.h"

namespace app {

Host::Host(const HostOptions& o) {
  runtime_ = std::make_unique<sg::Runtime>(sg::PrefsStore::inMemory());
  sg::Runtime& rt = *runtime_;
  rt.log().setEcho(o.echoLog);
  if (!o.memoryPrefs) {
    const std::string path = o.prefsPath.empty() ? sg::PrefsStore::defaultPath() : o.prefsPath;
    std::string error;
    auto store = sg::PrefsStore::openFile(path, rt.log(), &error);
    if (!store) throw std::runtime_error("cannot open the preferences store " + path + ": " + error);
    rt.replacePrefs(std::move(store));
  }
  if (o.fps <= 0.0) throw std::runtime_error("the frame rate must be above 0");
  rt.setFrameTime(1.0 / o.fps);
  auto assets = std::make_unique<sg::Assets>(o.assetDir);
  std::vector<std::string> list;
  std::string error;
  if (!assets->loadSceneList(list, error)) throw std::runtime_error(error);
  if (!assets->loadClips(rt.audio(), error)) throw std::runtime_error(error);
  if (!assets->loadTextureColors(textureColors_, error)) throw std::runtime_error(error);
  if (!assets->loadSettings(rt.settings(), error)) throw std::runtime_error(error);
  rt.scenes().setSceneList(std::move(list));
  rt.setAssets(std::move(assets));
  rt.setPhysics(sg::makePhysicsSystem(rt));
  rt.device().setScreenSize(o.screenWidth, o.screenHeight);
  rt.device().setScreenshotDir(o.screenshotDir);
  sg::installScreenCapture(rt.device(), rt.log(), [this](int w, int h, sg::RgbaImage& out, std::string& error) {
    return picture(w, h, out, error);
  });
}

Host::~Host() {
  // The scenes go before the renderer that may still hold their meshes.
  runtime_.reset();
  renderer_.reset();
}

bool Host::picture(int width, int height, sg::RgbaImage& out, std::string& error) {
  if (!renderer_) {
    renderer_ = std::make_unique<sg::OffscreenRenderer>();
    renderer_->setTextureColors(textureColors_);
  }
  sg::Runtime& rt = *runtime_;
  return renderer_->picture(rt.scenes(), rt.time().realtimeSinceStartup(), width, height, out, error);
}

bool Host::rendererStarted() const { return renderer_ && renderer_->started(); }

bool Host::writePicture(const std::string& path, int scale, std::string& error) {
  return sg::writeScreenPng(
      runtime_->device(), [this](int w, int h, sg::RgbaImage& out, std::string& e) { return picture(w, h, out, e); },
      path, scale, error);
}

bool Host::start(std::string* error) {
  const auto& list = runtime_->scenes().sceneList();
  if (list.empty()) {
    if (error) *error = "the scene list is empty";
    return false;
  }
  return runtime_->scenes().loadNow(list.front(), error);
}

}  // namespace app
