#pragma once
// `stuntgame play`: the game in a desktop window, with sound, at 60 frames a second.
#include <iosfwd>
#include <string>

#include "app/host.h"

namespace app {

struct PlayOptions {
  HostOptions host;
  int maxFrames = 0;       // 0: until the window closes or the game quits
  std::string startScene;  // empty: the first of the scene list
  bool report = false;     // print the scene and the player's position at the end
};

int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
