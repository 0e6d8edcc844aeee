#include "platform/window/game_window.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstdlib>
#include <cstring>

#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene3d/components.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace sg {

struct GameWindow::Sdl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Sdl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

std::string driverName() {
  const char* d = SDL_GetCurrentVideoDriver();
  if (d) return d;
  const char* env = std::getenv("SDL_VIDEODRIVER");
  return env ? env : "the default";
}

// The keys the game knows; anything else is ignored.
Key keyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // a phone's back button
      return Key::Escape;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    default:
      return Key::None;
  }
}

// SDL unloads the GL driver with the last window; its allocations would then be reported at exit
// from modules without names. Keeping the driver's libraries loaded lets a leak checker name
// (and its suppressions match) them.
void pinGlDriver() {
#ifndef __EMSCRIPTEN__
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* n = info->dlpi_name;
        if (n && (std::strstr(n, "_dri.so") || std::strstr(n, "libEGL_mesa") || std::strstr(n, "libGLX_mesa") ||
                  std::strstr(n, "libgallium") || std::strstr(n, "libLLVM")))
          dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace

void* GameWindow::glProc(const char* name) { return SDL_GL_GetProcAddress(name); }

std::unique_ptr<GameWindow> GameWindow::open(const std::string& title, int width, int height, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string why = SDL_GetError();  // before the driver's name, which may set another error
    error = "no window with SDL's video driver " + driverName() + ": " + why;
    return nullptr;
  }
  std::unique_ptr<GameWindow> w(new GameWindow());
  w->sdl_ = std::make_unique<Sdl>();
  // Without a display SDL falls back to a driver that shows nothing; the player would look at
  // no window while the game ran on. Only a driver asked for by name may be one of those.
  const std::string driver = driverName();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
    error = "no display to open a window on (SDL found only its " + driver +
            " video driver): set DISPLAY or WAYLAND_DISPLAY, or use `stuntgame run` or `demo` without a window";
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  w->sdl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!w->sdl_->window) {
    const std::string why = SDL_GetError();  // before the driver's name, which may set another error
    error = "SDL (" + driverName() + ") cannot open a window: " + why;
    return nullptr;
  }
  w->sdl_->context = SDL_GL_CreateContext(w->sdl_->window);
  if (!w->sdl_->context) {
    const std::string why = SDL_GetError();  // before the driver's name, which may set another error
    error = "SDL (" + driverName() + ") cannot make an OpenGL ES 3.0 context: " + why;
    return nullptr;
  }
  pinGlDriver();
  // The game paces itself at 60 frames a second, whatever the display's rate.
  SDL_GL_SetSwapInterval(0);
  SDL_GL_GetDrawableSize(w->sdl_->window, &w->width_, &w->height_);
  return w;
}

GameWindow::~GameWindow() = default;

void GameWindow::present() { SDL_GL_SwapWindow(sdl_->window); }

void GameWindow::resize(int width, int height, bool fullScreen) {
  SDL_SetWindowFullscreen(sdl_->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullScreen) SDL_SetWindowSize(sdl_->window, width, height);
  SDL_GL_GetDrawableSize(sdl_->window, &width_, &height_);
}

bool GameWindow::pumpEvents(Runtime& rt) {
  const auto layout = [&] { return UiLayout(width_, height_, Camera::viewing(rt.scenes()) != nullptr); };
  bool open = true;
  dx_ = dy_ = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          SDL_GL_GetDrawableSize(sdl_->window, &width_, &height_);
          rt.device().setScreenSize(width_, height_);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;  // held keys stay down; the game reads them as held
        const Key k = keyOf(e.key.keysym.sym);
        if (k == Key::None) break;
        if (e.type == SDL_KEYDOWN)
          rt.input().queueKeyDown(k);
        else
          rt.input().queueKeyUp(k);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        const Vector3 at{static_cast<float>(e.button.x), static_cast<float>(height_ - 1 - e.button.y), 0};
        if (e.type == SDL_MOUSEBUTTONDOWN)
          pointers_.down(rt, layout(), Pointers::kMouse, at);
        else
          pointers_.up(rt, layout(), Pointers::kMouse, at);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        pointers_.move(rt, Pointers::kMouse,
                       Vector3{static_cast<float>(e.motion.x), static_cast<float>(height_ - 1 - e.motion.y), 0});
        dx_ += static_cast<float>(e.motion.xrel);
        dy_ -= static_cast<float>(e.motion.yrel);
        break;
      // Every finger is a pointer of its own; the first one down is the primary, like the mouse.
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        const Vector3 at{e.tfinger.x * static_cast<float>(width_), (1.0f - e.tfinger.y) * static_cast<float>(height_),
                         0};
        const long long finger = static_cast<long long>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERMOTION)
          pointers_.move(rt, finger, at);
        else if (e.type == SDL_FINGERDOWN)
          pointers_.down(rt, layout(), finger, at);
        else
          pointers_.up(rt, layout(), finger, at);
        break;
      }
      default:
        break;
    }
  }
  // Mouse movement axes, as a desktop engine reports them: a tenth per pixel moved this frame.
  rt.input().setAxis("Mouse X", dx_ * 0.1f);
  rt.input().setAxis("Mouse Y", dy_ * 0.1f);
  return open;
}

}  // namespace sg
