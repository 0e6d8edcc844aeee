#pragma once
// A designer curve: keys with in/out tangents, cubic Hermite between neighbouring keys,
// held at the first / last key's value outside the keyed range.
#include <vector>

namespace sg {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  static AnimationCurve constant(float t0, float t1, float v);

  float evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  void addKey(const Keyframe& k);

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace sg
