#pragma once
// The level's respawn points: checkpoint poses in driving order, index 0 at the start.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class GameController : public sg::Component {
 public:
  std::vector<sg::Handle<sg::GameObject>> checkPoints;
  static sg::Handle<GameController> Static;

  void onEnable() override;
};
