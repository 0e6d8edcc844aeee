#include "platform/render/draw_quality.h"

namespace sg {

DrawQuality AdaptiveQuality::qualityOf(int level) {
  static constexpr DrawQuality kSteps[kLevels] = {{1.0f, true}, {0.8f, true}, {0.65f, true}, {0.5f, false}};
  return kSteps[level < 0 ? 0 : (level >= kLevels ? kLevels - 1 : level)];
}

void AdaptiveQuality::sceneChanged() {
  late_ = {};
  frames_ = 0;
  sum_ = 0;
}

void AdaptiveQuality::frameDrawn(double seconds) {
  ++frames_;
  sum_ += seconds;
  const double mean = sum_ / frames_;
  if (frames_ >= kDownFrames && mean > budget_) {
    late_[static_cast<std::size_t>(level_)] = true;
    if (level_ + 1 < kLevels) ++level_;
    frames_ = 0;
    sum_ = 0;
    return;
  }
  if (frames_ < kUpFrames) return;
  // Up only with the finer step's cost (about its share of pixels) well inside the budget.
  if (level_ > 0 && !late_[static_cast<std::size_t>(level_ - 1)]) {
    const float here = qualityOf(level_).worldScale, up = qualityOf(level_ - 1).worldScale;
    if (mean * (up * up) / (here * here) < budget_ * 0.8) --level_;
  }
  frames_ = 0;
  sum_ = 0;
}

}  // namespace sg
