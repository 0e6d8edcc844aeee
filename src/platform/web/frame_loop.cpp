#include "platform/web/frame_loop.h"

#include <emscripten.h>

#include <cmath>
#include <memory>

namespace sg::web {

namespace {

// At most this many game frames per animation frame (a 15 Hz display still plays at full speed).
constexpr int kMaxCatchUp = 4;

struct Loop {
  double frameSeconds = 0;
  double begin = 0;
  long long ran = 0;
  std::function<bool()> frame;
  std::function<void()> draw, done;
};

void tick(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  const double now = emscripten_get_now() / 1000.0;
  int due = dueFrames(loop->begin, now, loop->frameSeconds, loop->ran, kMaxCatchUp);
  if (due == kMaxCatchUp) {
    // Behind by more than the catch-up: the clock restarts from here instead of racing.
    loop->begin = now - static_cast<double>(loop->ran + due) * loop->frameSeconds;
  }
  bool ranOne = false;
  for (; due > 0; --due) {
    ++loop->ran;
    ranOne = true;
    if (!loop->frame()) {
      loop->draw();
      emscripten_cancel_main_loop();
      std::unique_ptr<Loop> last(loop);
      last->done();
      return;
    }
  }
  if (ranOne) loop->draw();
}

}  // namespace

int dueFrames(double beginSeconds, double nowSeconds, double frameSeconds, long long ran, int maxCatchUp) {
  const double owed = std::floor((nowSeconds - beginSeconds) / frameSeconds) + 1.0 - static_cast<double>(ran);
  if (owed <= 0) return 0;
  return owed >= maxCatchUp ? maxCatchUp : static_cast<int>(owed);
}

void runFrameLoop(double frameSeconds, std::function<bool()> frame, std::function<void()> draw,
                  std::function<void()> done) {
  auto* loop =
      new Loop{frameSeconds, emscripten_get_now() / 1000.0, 0, std::move(frame), std::move(draw), std::move(done)};
  // 0: the browser's animation frames; no simulated infinite loop, so the caller returns.
  emscripten_set_main_loop_arg(tick, loop, 0, 0);
}

}  // namespace sg::web
