#pragma once
// `stuntgame replay LEVEL`: the level's stored best run played back, in the window with a camera
// that follows it, or with `--video FILE.mp4` drawn offscreen into a video at the level's frame
// rate. The replay plays on a copy of the run in memory: the save is only read.
#include <iosfwd>
#include <string>

#include "app/host.h"

namespace app {

struct ReplayOptions {
  HostOptions host;  // the save to read the run from, the assets, the screen size, the frame rate
  std::string level;
  int vehicle = 0;
  std::string video;  // empty: in the window
  int maxFrames = 0;  // window: stop after this many frames (0: at the run's end)
};

int runReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
