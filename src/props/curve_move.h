#pragma once
// Curve slides: move their object from an offset to the place it was put, shaped by a designer
// curve, once per object lifetime (the offset is applied before the first frame only).
#include "platform/core/component.h"
#include "platform/math/animation_curve.h"
#include "platform/math/vector3.h"

namespace sg {
class Transform;
}

// Each frame covers the curve's value (clamped to 0..1) of the remaining distance, and removes
// itself once its progress reaches 1.
class curveMove : public sg::Component {
 public:
  sg::AnimationCurve curve;
  float speed = 1.0f;
  bool QuickSlideOnEnable = true;
  // The start offset, in the object's own axes.
  sg::Vector3 quickSlideDistance{-200.0f, 0.0f, 0.0f};

  void start() override;
  void update() override;

  const sg::Vector3& destination() const { return targetToReach; }
  float progress() const { return incrementStep; }

 private:
  friend struct curveMoveRegistration;
  sg::Vector3 targetToReach;
  float incrementStep = 0.0f;
  sg::Transform* thisTransform = nullptr;
  bool removed_ = false;
};

// Progress is the curve's value at (progress + frame time) x transSpeed: the curve's output feeds
// its next input. Disables itself once the progress reaches 1.
class curveExample : public sg::Component {
 public:
  sg::Vector3 target;
  // Before the first frame: the start offset in the object's own axes; then the start position.
  sg::Vector3 startFrom;
  sg::AnimationCurve speed;
  float transSpeed = 0.0f;
  float ticks = 0.0f;

  void start() override;
  void update() override;
};

// Props that stay as the scene places them.
class HammerRotation : public sg::Component {
 public:
  float x_Angle = -80.0f;
  float y_Angle = -80.0f;
  float z_Angle = -80.0f;
  float Speed = 3.0f;
  float Delay = 5.0f;
};

class AirBaloonRotation : public sg::Component {};

// Asks the engine to merge the meshes under its object into one static batch, before its first
// frame; how many it merged is kept, not logged.
class MeshCombiner : public sg::Component {
 public:
  void start() override;
  int merged() const { return merged_; }

 private:
  int merged_ = 0;
};
