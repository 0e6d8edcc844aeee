#pragma once
#include <iosfwd>

#include "app/host.h"

namespace app {
// The frame rates at which the demo's autopilots drive every level to its finish. The game counts
// some of its timers in frames (the rescue of a car that is off its wheels): far above this range
// a long jump is rescued before it lands, far below it a frame is too coarse to steer by.
inline constexpr double kDemoMinFps = 20.0;
inline constexpr double kDemoMaxFps = 240.0;

// Plays the game headless like a player would and prints what happened; returns an exit status.
// A frame rate outside kDemoMinFps to kDemoMaxFps is refused before anything is opened.
int runDemo(const HostOptions& options, std::ostream& out, std::ostream& err);
}  // namespace app
