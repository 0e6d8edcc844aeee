#include "app/play.h"

#include <SDL.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/render_gles/scene_renderer.h"
#include "platform/window/game_window.h"
#include "platform/window/sound_device.h"

namespace app {

int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<Host> host;
  try {
    host = std::make_unique<Host>(options.host);
  } catch (const std::exception& e) {
    err << "stuntgame: " << e.what() << "\n";
    return 2;
  }
  sg::Runtime& rt = host->runtime();
  std::string error;
  auto window = sg::GameWindow::open("Stunt Game", options.host.screenWidth, options.host.screenHeight, error);
  if (!window) {
    err << "stuntgame: " << error << "\n";
    return 2;
  }
  auto renderer = std::make_unique<sg::SceneRenderer>();
  renderer->setTextureColors(host->textureColors());
  if (!sg::loadGles(sg::GameWindow::glProc, error) || !renderer->init(error)) {
    err << "stuntgame: " << error << "\n";
    return 2;
  }
  // Without sound the game still plays; the player is told why it is quiet.
  auto sound = sg::SoundDevice::open(rt, options.host.assetDir + "/audio", error);
  if (!sound) err << "stuntgame: playing without sound: " << error << "\n";

  rt.device().setScreenSize(window->width(), window->height());
  sg::GameWindow* w = window.get();
  rt.device().setResolutionListener([w](int width, int height, bool full) { w->resize(width, height, full); });
  // Captures are drawn again, at their own size, into a target of the window's context.
  sg::SceneRenderer* r = renderer.get();
  sg::installScreenCapture(rt.device(), rt.log(), [r, &rt](int width, int height, sg::RgbaImage& img, std::string& e) {
    return r->picture(rt.scenes(), rt.time().realtimeSinceStartup(), width, height, img, e);
  });
  const bool started = options.setup                ? options.setup(*host, error)
                       : options.startScene.empty() ? host->start(&error)
                                                    : rt.scenes().loadNow(options.startScene, &error);
  if (!started) {
    err << "stuntgame: " << error << "\n";
    return 2;
  }
  if (!options.banner.empty()) {
    out << "stuntgame: " << options.banner << "\n";
  } else {
    out << "stuntgame: playing in a " << window->width() << "x" << window->height()
        << " window; Escape is the back key, close the window to quit\n";
  }

  // The game's frame runs at 60 a second, whatever the display does: the game's smoothing and
  // its stuck-car timer count frames.
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const double frameTicks = static_cast<double>(freq) * rt.frameTime();
  const Uint64 begin = SDL_GetPerformanceCounter();
  long long frame = 0;
  // For the report: every scene root that was shown at some time, in the order they opened.
  std::vector<std::string> opened;
  auto noteOpened = [&] {
    if (!options.report) return;
    if (sg::Scene* s = rt.scenes().activeScene())
      for (const auto& root : s->roots())
        if (root->activeSelf() && std::find(opened.begin(), opened.end(), root->name()) == opened.end())
          opened.push_back(root->name());
  };
  while (window->pumpEvents(rt) && !rt.device().hasQuit()) {
    rt.frame();
    if (options.afterFrame && !options.afterFrame(*host)) break;
    noteOpened();
    if (sound) sound->update(rt);
    renderer->drawScreen(rt.scenes(), rt.time().realtimeSinceStartup(), window->width(), window->height());
    window->present();
    ++frame;
    if (options.maxFrames > 0 && frame >= options.maxFrames) break;
    const Uint64 due = begin + static_cast<Uint64>(frameTicks * static_cast<double>(frame));
    const Uint64 now = SDL_GetPerformanceCounter();
    if (due > now) {
      SDL_Delay(static_cast<Uint32>((due - now) * 1000 / freq));
    }
  }
  if (options.report) {
    // For the window tests: where the game ended up.
    out << "scene " << rt.scenes().activeSceneName() << "\n";
    out << "timescale " << rt.time().timeScale() << "\n";
    out << "window " << window->width() << "x" << window->height() << "\n";
    out << "quit " << (rt.device().hasQuit() ? "true" : "false") << "\n";
    if (const sg::TypeInfo* t = sg::TypeRegistry::instance().find("MainMenuScreens"))
      if (const sg::FieldInfo* f = t->field("currentScreen"); f && f->isStatic)
        out << "screen " << f->get(nullptr).toString() << "\n";
    out << "opened";
    for (const std::string& n : opened) out << " " << n;
    out << "\nshown";
    if (sg::Scene* s = rt.scenes().activeScene())
      for (const auto& root : s->roots())
        if (root->activeSelf()) out << " " << root->name();
    out << "\n";
    if (sg::Scene* s = rt.scenes().activeScene())
      if (sg::GameObject* player = s->findWithTag("Player")) {
        const sg::Vector3 p = player->transform().position();
        out << "player " << p.x << " " << p.y << " " << p.z << "\n";
      }
  }
  rt.device().setResolutionListener(nullptr);
  rt.device().setCaptureHandler(nullptr);
  // Sound and the renderer go before the window and its context.
  sound.reset();
  renderer.reset();
  window.reset();
  return 0;
}

}  // namespace app
