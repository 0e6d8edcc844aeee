#pragma once
// `stuntgame play`: the game in a desktop window, with sound, at 60 frames a second.
#include <functional>
#include <iosfwd>
#include <string>

#include "app/host.h"

namespace app {

struct PlayOptions {
  HostOptions host;
  int maxFrames = 0;       // 0: until the window closes or the game quits
  std::string startScene;  // empty: the first of the scene list
  bool report = false;     // print the scene and the player's position at the end
  // Another program in the window (a replay): `setup` starts it instead of the start-up scene, and
  // `afterFrame` runs after every frame, before it is drawn; false ends the program.
  std::function<bool(Host&, std::string& error)> setup;
  std::function<bool(Host&)> afterFrame;
  std::string banner;  // the line printed when the window opens; empty: the game's own
};

int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
