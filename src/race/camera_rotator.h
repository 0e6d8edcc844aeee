#pragma once
// Turns an object about its own vertical axis at a steady rate of game time (the finish camera's
// orbit pivot).
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class CameraRotator : public sg::Component {
 public:
  float speed = 3.0f;                     // degrees per second
  sg::Handle<sg::GameObject> _transform;  // the object turned; its own when unset

  void update() override;
};
