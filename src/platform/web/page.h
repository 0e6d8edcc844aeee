#pragma once
// What the game asks of the page it runs on: its size, downloads, and the save's storage.
#include <string>

namespace sg::web {

// The canvas's size in device pixels, following the page's layout (phones turn, windows resize).
void canvasSize(int& width, int& height);

// Offers the file at `path` (of the page's file system) to the player as a download.
void offerDownload(const std::string& path);

// Copies the folder of the save at `savePath` to the browser's storage (IndexedDB) when it is
// on a folder the page keeps there. Returns at once: the copy runs after the current frame, in
// the background, and one asked for during a copy follows it, so the storage always ends up with
// the latest commit (web/save_store.js; `Module.saveState` tells how far it has got).
void flushSave(const std::string& savePath);

// Shows the page where the game is, as `Module.gameState` {scene, shown: the active scene's shown
// roots, screen: the main menu's screen, held: the widgets fingers and mouse hold, player: where
// the player's car is, or null, frames: game frames run, drawn: frames drawn}, for the page's
// tests and a developer at the browser's console. `shown` and `held` are names separated by spaces.
void publishState(const std::string& scene, const std::string& shown, const std::string& screen,
                  const std::string& held, const float* player, long long frames, long long drawn);

}  // namespace sg::web
