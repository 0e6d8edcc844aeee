#pragma once
// Game time: frame time, the fixed physics step, time since level load and the time scale.
#include <algorithm>

namespace sg {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  // The most game time one frame's physics steps cover, however long the frame took (a slow
  // frame, a long frame time, a huge time scale): the steps of one frame never pile up into more
  // steps for the next, which would slow it down in turn.
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

  // Scaled frame time; inside a fixed update it is the fixed step, as the physics code expects.
  float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : static_cast<float>(delta_); }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  float time() const { return static_cast<float>(scaled_); }
  double timeExact() const { return scaled_; }
  float timeSinceLevelLoad() const { return static_cast<float>(scaled_ - levelLoadAt_); }
  float realtimeSinceStartup() const { return static_cast<float>(unscaled_); }
  double realtimeExact() const { return unscaled_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
  long long frameCount() const { return frames_; }

  // Frame loop side.
  void beginFrame(double unscaledDt) {
    delta_ = unscaledDt * timeScale_;
    unscaled_ += unscaledDt;
    scaled_ += delta_;
    accumulator_ = std::min(accumulator_ + delta_, kMaximumDeltaTime);
    ++frames_;
  }
  // True while the accumulator still holds a fixed step; consumes it.
  bool takeFixedStep() {
    if (accumulator_ + 1e-9 < kFixedDeltaTime) return false;
    accumulator_ -= kFixedDeltaTime;
    return true;
  }
  void setInFixedStep(bool v) { inFixedStep_ = v; }
  // A new level starts its physics steps afresh, so the same inputs replay the same run.
  void markLevelLoaded() {
    levelLoadAt_ = scaled_;
    accumulator_ = 0.0;
  }

 private:
  double delta_ = 0.0;
  double scaled_ = 0.0;
  double unscaled_ = 0.0;
  double accumulator_ = 0.0;
  double levelLoadAt_ = 0.0;
  float timeScale_ = 1.0f;
  long long frames_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace sg
