#pragma once
// What the game asks of the page it runs on: its size, downloads, and the save's storage.
#include <string>

namespace sg::web {

// The canvas's size in device pixels, following the page's layout (phones turn, windows resize).
void canvasSize(int& width, int& height);

// Offers the file at `path` (of the page's file system) to the player as a download.
void offerDownload(const std::string& path);

// Copies the save folder's files to the browser's storage (IndexedDB). Returns at once; the copy
// finishes in the background, and a flush asked for during one starts again after it, so the
// storage always ends up with the latest commit.
void flushSave();

}  // namespace sg::web
