#pragma once
// The loading panel of the one-scene menu: its image spins while the chosen level loads.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace sg {
class SceneManager;
}

class LoadingRotation : public sg::Component {
 public:
  // Degrees per frame: a device with a higher frame rate spins it faster.
  static constexpr float kDegreesPerFrame = -3.0f;

  sg::Handle<sg::GameObject> LoadinBg;

  void update() override;

  // Starts loading, in the background, the level scene the level panel chose.
  static void gameplay(sg::SceneManager& scenes);
};
