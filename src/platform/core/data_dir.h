#pragma once
// Where the game keeps what belongs to the player: the preferences store, screenshots.
#include <string>

namespace sg {

// $XDG_DATA_HOME/stuntgame (an absolute value only), else ~/.local/share/stuntgame; created when
// missing. A folder that cannot be made shows up later as a clear error from whoever writes there.
std::string userDataDir();

}  // namespace sg
