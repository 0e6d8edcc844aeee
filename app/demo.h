#pragma once
#include <iosfwd>

#include "app/host.h"

namespace app {
// Plays the game headless like a player would and prints what happened; returns an exit status.
int runDemo(const HostOptions& options, std::ostream& out, std::ostream& err);
}  // namespace app
