#include "platform/render/draw_quality.h"

#include <algorithm>

namespace sg {

DrawQuality AdaptiveQuality::qualityOf(int level) {
  // The buttons' detail goes first: the 2D layer is drawn at full resolution whatever the step,
  // and stretching a smaller 3D view over the screen has a cost of its own on a software
  // rasteriser, which only a much smaller view pays back.
  static constexpr DrawQuality kSteps[kLevels] = {
      {1.0f, true, true}, {1.0f, false, true}, {0.65f, false, true}, {0.5f, false, false}};
  return kSteps[level < 0 ? 0 : (level >= kLevels ? kLevels - 1 : level)];
}

void AdaptiveQuality::restart() {
  warmUp_ = kWarmUpFrames;
  frames_ = 0;
}

void AdaptiveQuality::sceneChanged() {
  late_ = {};
  restart();
}

double AdaptiveQuality::median(int last) const {
  std::array<double, kUpFrames> copy = times_;
  const auto first = copy.begin() + (frames_ - last), mid = first + last / 2;
  std::nth_element(first, mid, copy.begin() + frames_);
  return *mid;
}

void AdaptiveQuality::frameDrawn(double seconds) {
  if (warmUp_ > 0) {
    --warmUp_;
    return;
  }
  times_[static_cast<std::size_t>(frames_++)] = seconds;
  if (frames_ % kDownFrames == 0 && median(kDownFrames) > budget_) {
    late_[static_cast<std::size_t>(level_)] = true;
    if (level_ + 1 < kLevels) {
      ++level_;
      restart();
    } else {
      frames_ = 0;
    }
    return;
  }
  if (frames_ < kUpFrames) return;
  // Up only with the finer step's cost (about its share of pixels) well inside the budget.
  if (level_ > 0 && !late_[static_cast<std::size_t>(level_ - 1)]) {
    const float here = qualityOf(level_).worldScale, up = qualityOf(level_ - 1).worldScale;
    if (median(kUpFrames) * (up * up) / (here * here) < budget_ * 0.8) {
      --level_;
      restart();
      return;
    }
  }
  frames_ = 0;
}

}  // namespace sg
