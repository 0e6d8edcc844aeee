#pragma once
// What a stunt run feels like, drawn only: a crash (a chance lost) flashes the screen and shakes
// the view, a boost draws speed lines, and the finish lets the confetti fly. It reads the run's
// published numbers and changes none of them.
#include "platform/core/component.h"
#include "platform/scene3d/components.h"

class DriveFeedback : public sg::Component {
 public:
  sg::Handle<sg::ViewEffects> view;
  sg::Handle<sg::ParticleSystem> celebration;
  float speedLinesRate = 5.0f;  // how fast the speed lines come and go, per second

  void lateUpdate() override;

 private:
  int lastChances_ = 0;
  bool seenChances_ = false;
  bool celebrated_ = false;
};
