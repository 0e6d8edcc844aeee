/*
 * Assembles a playable runtime without a window. The constructor opens the preferences, checks the
 * options, loads the asset tables and hands them to the runtime, throwing at the first thing that
 * fails; start then loads the first scene. Pictures are a side path: picture creates the renderer
 * on demand and gives it the shared looks_, and both writePicture and the device's screen capture
 * go through it.
 */
#include "app/host.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/assets/assets.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render_gles/scene_renderer.h"

namespace app {

namespace {

// Shared by parseFrameRate, which passes the text as typed, and the Host constructor, which has
// only the number.
std::string rangeProblem(const std::string& shown) {
  return "the frame rate must be from 1 to 1000 frames a second, not " + shown;
}

}  // namespace

std::string defaultAssetDir() {
#ifdef __EMSCRIPTEN__
  // Under node the running program is node itself, and the page gives --assets: the browser
  // build's command line, run from its build folder, plays the clone's assets.
  return SG_ASSET_DIR;
#else
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // Built from the program's folder by text alone: lexically_normal folds ".." parts without
  // asking the disk, so the path can be formed even if nothing is there.
  const std::filesystem::path installed = (program.parent_path() / SG_ASSETS_FROM_BIN).lexically_normal();
  if (std::filesystem::is_directory(installed, ec)) return installed.string();
  // Only a program run from the build folder it was built in plays the clone's assets: an
  // installed or copied one that has none beside it is told where they should be.
  const std::filesystem::path built = std::filesystem::weakly_canonical(SG_BUILD_DIR, ec);
  // A program at /b/app/x with build folder /b gives app/x, which counts as inside; one at
  // /usr/bin/x gives ../usr/bin/x, whose first part ".." marks it as outside.
  const std::filesystem::path inBuild = program.lexically_relative(built);
  if (!ec && !inBuild.empty() && *inBuild.begin() != "..") return SG_ASSET_DIR;
  return installed.string();
#endif
}

bool parseFrameRate(const std::string& text, double& fps, std::string& error) {
  double v = 0.0;
  try {
    v = sg::parseFloatText(text);
  } catch (const sg::LoadError&) {
    error = "malformed frame rate \"" + text + "\"";
    return false;
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too. fps is
  // assigned only after this test, so a failure leaves the caller's value alone.
  if (!(v >= kMinFps && v <= kMaxFps)) {
    error = rangeProblem(text);
    return false;
  }
  fps = v;
  return true;
}

Host::Host(const HostOptions& o) {
  // The runtime starts on an in-memory store because opening the real one needs the runtime's log;
  // the file store replaces it below.
  runtime_ = std::make_unique<sg::Runtime>(sg::PrefsStore::inMemory());
  sg::Runtime& rt = *runtime_;
  rt.log().setEcho(o.echoLog);
  if (!o.memoryPrefs) {
    const std::string path = o.prefsPath.empty() ? sg::PrefsStore::defaultPath() : o.prefsPath;
    std::string error;
    auto store = sg::PrefsStore::openFile(path, rt.log(), &error);
    if (!store) throw std::runtime_error(error);  // names the path and the reason
    rt.replacePrefs(std::move(store));
  }
  // Tested here as well because HostOptions can be filled without parseFrameRate, and before the
  // division, which a rate of 0 would spoil.
  if (!(o.fps >= kMinFps && o.fps <= kMaxFps)) throw std::runtime_error(rangeProblem(std::to_string(o.fps)));
  rt.setFrameTime(1.0 / o.fps);
  std::error_code ec;
  if (o.assetDir.empty())
    throw std::runtime_error("cannot tell where the program is, so not where its assets are: give --assets DIR");
  if (!std::filesystem::is_directory(o.assetDir, ec)) throw std::runtime_error(o.assetDir + ": no such asset folder");
  auto assets = std::make_unique<sg::Assets>(o.assetDir);
  std::vector<std::string> list;
  std::string error;
  if (!assets->loadSceneList(list, error)) throw std::runtime_error(error);
  if (!assets->loadClips(rt.audio(), rt.log(), error)) throw std::runtime_error(error);
  // Filled while still modifiable, then moved into looks_, whose pointer to const lets the
  // renderer share it without changing it.
  auto looks = std::make_shared<sg::Looks>();
  if (!assets->loadTextureColors(looks->textures, error)) throw std::runtime_error(error);
  if (!looks->meshes.loadFolder(o.assetDir + "/meshes", error)) throw std::runtime_error(error);
  looks_ = std::move(looks);
  if (!assets->loadSettings(rt.settings(), error)) throw std::runtime_error(error);
  rt.scenes().setSceneList(std::move(list));
  // The move empties the local pointer, so every load through assets has to come before it.
  rt.setAssets(std::move(assets));
  rt.setPhysics(sg::makePhysicsSystem(rt));
  rt.device().setScreenSize(o.screenWidth, o.screenHeight);
  rt.device().setScreenshotDir(o.screenshotDir);
  // The callback holds this Host's address. The device belongs to the runtime, which the
  // destructor ends while the Host still exists.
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
    renderer_->setLooks(looks_);
  }
  sg::Runtime& rt = *runtime_;
  return renderer_->picture(rt.scenes(), rt.time().realtimeSinceStartup(), width, height, out, error);
}

// A renderer object alone is not enough, since it is created before its first picture; started()
// is asked as well.
bool Host::rendererStarted() const { return renderer_ && renderer_->started(); }

bool Host::writePicture(const std::string& path, int scale, std::string& error) {
  return sg::writeScreenPng(
      runtime_->device(), [this](int w, int h, sg::RgbaImage& out, std::string& e) { return picture(w, h, out, e); },
      path, scale, error);
}

bool Host::start(std::string* error) {
  const auto& list = runtime_->scenes().sceneList();
  // Tested first because front() on an empty list is undefined. error may be null, so it is
  // checked before it is written.
  if (list.empty()) {
    if (error) *error = "the scene list is empty";
    return false;
  }
  return runtime_->scenes().loadNow(list.front(), error);
}

}  // namespace app
