#pragma once
// Runs that players share: `stuntgame ghost export LEVEL FILE` writes a level's best run to a
// file, `stuntgame ghost import FILE` stores a file's run as its level's second ghost. A file that
// is damaged, truncated, oversized, of another game or format version, for a level this game does
// not have, or not a run at all is refused with one line naming the file and why, and nothing of
// the save is changed.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/host.h"
#include "ghost/ghost_run.h"

namespace app {

// Whether the game has `level` (a stunt level scene, a race level) and, for it, vehicle `vehicle`.
bool ghostLevelKnown(sg::Runtime& rt, const std::string& level, int vehicle);
// Writes the stored best run of (level, vehicle) to `path`; false with one line in `error`.
bool exportGhost(sg::Runtime& rt, const std::string& level, int vehicle, const std::string& path, std::string& error);
// Reads the run in `path` and stores it as the imported ghost of its level and vehicle; false
// with one line in `error`, the save untouched.
bool importGhost(sg::Runtime& rt, const std::string& path, std::string& error, ghost::Run* imported = nullptr);

// `stuntgame ghost export LEVEL FILE [--vehicle N] | import FILE` with the common options.
int runGhostCommand(const std::vector<std::string>& args, int vehicle, const HostOptions& options, std::ostream& out,
                    std::ostream& err);

}  // namespace app
