#pragma once
// The plainest follow: a fixed world offset from the target, the camera's rotation untouched.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class Camerafallow : public sg::Component {
 public:
  sg::Handle<sg::GameObject> targer;
  sg::Vector3 offset;  // camera position minus target position, world axes

  void update() override;
};
