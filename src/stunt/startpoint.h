#pragma once
// The car's start-point sensor: a trigger on a direct child of the car's root. A stunt block
// entering it means the car crashed into one (or landed on its roof): back to the checkpoint,
// one chance less.
#include "platform/core/component.h"

namespace sg {
class Collider;
}

class Startpoint : public sg::Component {
 public:
  // The car's sensor, set before its first frame; the HUD's "Replay" goes through it.
  static sg::Handle<Startpoint> Static;

  void start() override;
  void onTriggerEnter(const sg::Handle<sg::Collider>& other) override;

  // Sends the car (the sensor's parent) back to its current checkpoint.
  void Reset();
};
