#pragma once
// On the root of every race level template: names the level's finish celebration effect.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class Track : public sg::Component {
 public:
  sg::Handle<sg::GameObject> FireParticle;
};
