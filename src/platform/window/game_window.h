#pragma once
// The desktop window of `stuntgame play`: an SDL2 window with a GLES 3.0 context, its keyboard,
// mouse and touches turned into the game's input, and the game's screen size.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vector3.h"
#include "platform/window/pointers.h"

namespace sg {

class Runtime;

class GameWindow {
 public:
  // nullptr with a message naming SDL's video driver when there is no window to open.
  static std::unique_ptr<GameWindow> open(const std::string& title, int width, int height, std::string& error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Hands this frame's events to the runtime: keys, the mouse and every finger on widgets and buttons,
  // the "Mouse X"/"Mouse Y" axes. False once the user closed the window.
  bool pumpEvents(Runtime& rt);
  void present();
  // A resolution request of the game; the window follows it.
  void resize(int width, int height, bool fullScreen);
  int width() const { return width_; }
  int height() const { return height_; }
  // The widgets the pointers hold down now, in no particular order.
  std::vector<std::string> heldWidgets() const { return pointers_.heldWidgets(); }
  static void* glProc(const char* name);

 private:
  GameWindow() = default;
  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  int width_ = 0, height_ = 0;
  Pointers pointers_;
  float dx_ = 0, dy_ = 0;
};

}  // namespace sg
