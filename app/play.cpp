#include "app/play.h"

#include <SDL.h>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/draw_quality.h"
#include "platform/render_gles/scene_renderer.h"
#include "platform/window/game_window.h"
#include "platform/window/sound_device.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/frame_loop.h"
#include "platform/web/page.h"
#endif

namespace app {

namespace {

// The game in its window: what a frame loop (the desktop's own, or the page's) drives.
class PlaySession {
 public:
  PlaySession(const PlayOptions& options, std::ostream& out) : options_(options), out_(out) {}
  // False with err told why when there is no game to play.
  bool start(std::ostream& err);
  // One game frame: false once the window closed or the game quit.
  bool gameFrame();
  // The frames asked for have run.
  bool done() const { return options_.maxFrames > 0 && frame_ >= options_.maxFrames; }
  // Draws the frame, in the quality the time of the frames before allows.
  void draw();
  long long frames() const { return frame_; }
  double frameTime() { return host_->runtime().frameTime(); }
  // The report of the window tests, then the renderer and the window go.
  void finish();

 private:
  void noteOpened();
  std::string screenName() const;
  PlayOptions options_;
  std::ostream& out_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<sg::GameWindow> window_;
  std::unique_ptr<sg::SceneRenderer> renderer_;
  std::unique_ptr<sg::SoundDevice> sound_;
  // A frame may take a little under its period to draw: the game's own frame and the wait
  // around it need the rest.
  sg::AdaptiveQuality quality_{0.9 / 60.0};
  std::string qualityScene_;
  long long frame_ = 0, drawn_ = 0;
  // The steady frame rate leaves out the first second: opening the window, building the
  // shaders and loading the scene say nothing about how the game holds its pace.
  Uint64 firstFrameAt_ = 0, steadyFrom_ = 0;
  long long steadyFrames_ = 0;
  // For the report: every scene root that was shown at some time, in the order they opened.
  std::vector<std::string> opened_;
};

bool PlaySession::start(std::ostream& err) {
  try {
    host_ = std::make_unique<Host>(options_.host);
  } catch (const std::exception& e) {
    err << "stuntgame: " << e.what() << "\n";
    return false;
  }
  sg::Runtime& rt = host_->runtime();
  std::string error;
  window_ = sg::GameWindow::open("Stunt Game", options_.host.screenWidth, options_.host.screenHeight, error);
  if (!window_) {
    err << "stuntgame: " << error << "\n";
    return false;
  }
  renderer_ = std::make_unique<sg::SceneRenderer>();
  renderer_->setLooks(host_->looks());
  if (!sg::loadGles(sg::GameWindow::glProc, error) || !renderer_->init(error)) {
    err << "stuntgame: " << error << "\n";
    return false;
  }
  // Without sound the game still plays; the player is told why it is quiet.
  sound_ = sg::SoundDevice::open(rt, options_.host.assetDir + "/audio", error);
  if (!sound_) err << "stuntgame: playing without sound: " << error << "\n";

  rt.device().setScreenSize(window_->width(), window_->height());
  sg::GameWindow* w = window_.get();
  rt.device().setResolutionListener([w](int width, int height, bool full) { w->resize(width, height, full); });
  // Captures are drawn again, at their own size, into a target of the window's context.
  sg::SceneRenderer* r = renderer_.get();
  auto picture = [r, &rt](int width, int height, sg::RgbaImage& img, std::string& e) {
    return r->picture(rt.scenes(), rt.time().realtimeSinceStartup(), width, height, img, e);
  };
#ifdef __EMSCRIPTEN__
  // On the page a screenshot is also offered as a download, and every write of the save is
  // flushed to the browser's storage.
  sg::installScreenCapture(rt.device(), rt.log(), picture, sg::web::offerDownload);
  rt.prefs().setCommitListener([path = rt.prefs().path()] { sg::web::flushSave(path); });
#else
  sg::installScreenCapture(rt.device(), rt.log(), picture);
#endif
  const bool started = options_.setup                ? options_.setup(*host_, error)
                       : options_.startScene.empty() ? host_->start(&error)
                                                     : rt.scenes().loadNow(options_.startScene, &error);
  if (!started) {
    err << "stuntgame: " << error << "\n";
    return false;
  }
  if (!options_.banner.empty()) {
    out_ << "stuntgame: " << options_.banner << "\n";
  } else {
    out_ << "stuntgame: playing in a " << window_->width() << "x" << window_->height()
         << " window; Escape is the back key, close the window to quit\n";
  }
  return true;
}

void PlaySession::noteOpened() {
  if (!options_.report) return;
  if (sg::Scene* s = host_->runtime().scenes().activeScene())
    for (const auto& root : s->roots())
      if (root->activeSelf() && std::find(opened_.begin(), opened_.end(), root->name()) == opened_.end())
        opened_.push_back(root->name());
}

bool PlaySession::gameFrame() {
  sg::Runtime& rt = host_->runtime();
#ifdef __EMSCRIPTEN__
  // The canvas follows the page's layout; the game's screen follows the canvas.
  int width = 0, height = 0;
  sg::web::canvasSize(width, height);
  if (width != window_->width() || height != window_->height()) {
    window_->resize(width, height, false);
    rt.device().setScreenSize(window_->width(), window_->height());
  }
#endif
  if (!window_->pumpEvents(rt) || rt.device().hasQuit()) return false;
  const Uint64 now = SDL_GetPerformanceCounter();
  if (frame_ == 0) firstFrameAt_ = now;
  if (steadyFrom_ == 0 && now - firstFrameAt_ >= SDL_GetPerformanceFrequency()) steadyFrom_ = now;
  if (steadyFrom_ != 0) ++steadyFrames_;
  rt.frame();
  if (options_.afterFrame && !options_.afterFrame(*host_)) return false;
  noteOpened();
  if (sound_) sound_->update(rt);
  ++frame_;
  return true;
}

std::string PlaySession::screenName() const {
  if (const sg::TypeInfo* t = sg::TypeRegistry::instance().find("MainMenuScreens"))
    if (const sg::FieldInfo* f = t->field("currentScreen"); f && f->isStatic) return f->get(nullptr).toString();
  return {};
}

void PlaySession::draw() {
  sg::Runtime& rt = host_->runtime();
  if (rt.scenes().activeSceneName() != qualityScene_) {
    qualityScene_ = rt.scenes().activeSceneName();
    quality_.sceneChanged();
  }
  const Uint64 begin = SDL_GetPerformanceCounter();
  renderer_->setScreenQuality(quality_.quality());
  renderer_->drawScreen(rt.scenes(), rt.time().realtimeSinceStartup(), window_->width(), window_->height());
  window_->present();
  quality_.frameDrawn(static_cast<double>(SDL_GetPerformanceCounter() - begin) /
                      static_cast<double>(SDL_GetPerformanceFrequency()));
  ++drawn_;
#ifdef __EMSCRIPTEN__
  std::string shown;
  float player[3] = {};
  bool hasPlayer = false;
  if (sg::Scene* s = rt.scenes().activeScene()) {
    for (const auto& root : s->roots())
      if (root->activeSelf()) shown += root->name() + " ";
    if (sg::GameObject* p = s->findWithTag("Player")) {
      const sg::Vector3 at = p->transform().position();
      player[0] = at.x, player[1] = at.y, player[2] = at.z;
      hasPlayer = true;
    }
  }
  std::string held;
  for (const std::string& w : window_->heldWidgets()) held += w + " ";
  sg::web::publishState(rt.scenes().activeSceneName(), shown, screenName(), held, hasPlayer ? player : nullptr, frame_,
                        drawn_);
#endif
}

void PlaySession::finish() {
  sg::Runtime& rt = host_->runtime();
  if (options_.report) {
    // For the window tests: where the game ended up.
    out_ << "scene " << rt.scenes().activeSceneName() << "\n";
    out_ << "timescale " << rt.time().timeScale() << "\n";
    out_ << "window " << window_->width() << "x" << window_->height() << "\n";
    out_ << "frames " << frame_ << "\n";
    if (steadyFrom_ != 0) {
      const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - steadyFrom_) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
      out_ << "fps " << std::fixed << std::setprecision(1) << static_cast<double>(steadyFrames_) / seconds
           << std::defaultfloat << "\n";
    }
    out_ << "quality " << quality_.level() << "\n";
    out_ << "quit " << (rt.device().hasQuit() ? "true" : "false") << "\n";
    if (const std::string screen = screenName(); !screen.empty()) out_ << "screen " << screen << "\n";
    out_ << "opened";
    for (const std::string& n : opened_) out_ << " " << n;
    out_ << "\nshown";
    if (sg::Scene* s = rt.scenes().activeScene())
      for (const auto& root : s->roots())
        if (root->activeSelf()) out_ << " " << root->name();
    out_ << "\n";
    if (sg::Scene* s = rt.scenes().activeScene())
      if (sg::GameObject* player = s->findWithTag("Player")) {
        const sg::Vector3 p = player->transform().position();
        out_ << "player " << p.x << " " << p.y << " " << p.z << "\n";
      }
  }
  rt.device().setResolutionListener(nullptr);
  rt.device().setCaptureHandler(nullptr);
  // Sound and the renderer go before the window and its context.
  sound_.reset();
  renderer_.reset();
  window_.reset();
}

}  // namespace

int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
#ifdef __EMSCRIPTEN__
  // The page's animation frames drive the game (the page outlives this call).
  auto* session = new PlaySession(options, out);
  if (!session->start(err)) {
    delete session;
    return 2;
  }
  sg::web::runFrameLoop(
      session->frameTime(), [session] { return session->gameFrame() && !session->done(); },
      [session] { session->draw(); },
      [session] {
        session->finish();
        delete session;
      });
  return 0;
#else
  PlaySession session(options, out);
  if (!session.start(err)) return 2;
  // The game's frame runs at 60 a second, whatever the display does: the game's smoothing and
  // its stuck-car timer count frames.
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const double frameTicks = static_cast<double>(freq) * session.frameTime();
  const Uint64 begin = SDL_GetPerformanceCounter();
  while (session.gameFrame()) {
    session.draw();
    if (session.done()) break;
    const Uint64 due = begin + static_cast<Uint64>(frameTicks * static_cast<double>(session.frames()));
    const Uint64 now = SDL_GetPerformanceCounter();
    if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / freq));
  }
  session.finish();
  return 0;
#endif
}

}  // namespace app
