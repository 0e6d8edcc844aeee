#pragma once
// The page's frame loop: the browser calls back at each animation frame, and the game runs as many
// of its fixed-length frames as are due by then, so it keeps its 60 frames a second (and its fixed
// physics step) whatever the display's rate.
#include <functional>

namespace sg::web {

// `frame` runs one game frame and returns false to stop; `draw` shows the latest one; `done` runs
// once after the last. Returns at once: the browser owns the loop from here on.
void runFrameLoop(double frameSeconds, std::function<bool()> frame, std::function<void()> draw,
                  std::function<void()> done);

// How many game frames are due at `nowSeconds` for a loop that began at `beginSeconds` and has
// run `ran`: never more than `maxCatchUp`, so a tab that slept does not replay its absence.
int dueFrames(double beginSeconds, double nowSeconds, double frameSeconds, long long ran, int maxCatchUp);

}  // namespace sg::web
