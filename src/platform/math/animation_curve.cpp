#include "platform/math/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace sg {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

void AnimationCurve::addKey(const Keyframe& k) {
  auto it =
      std::upper_bound(keys_.begin(), keys_.end(), k.time, [](float t, const Keyframe& key) { return t < key.time; });
  keys_.insert(it, k);
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // A time that is not a number (a speed or mass that overflowed on the way) has no place on the
  // curve; it reads as the start, like any time before the first key.
  if (std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *hi;
  const Keyframe& a = *(hi - 1);
  const float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace sg
