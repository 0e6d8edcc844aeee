#pragma once
// The back key restarts the screen it sits in; the fifth press in a row quits the game.
#include "platform/core/component.h"

class RestartLevel : public sg::Component {
 public:
  static constexpr int kQuitPresses = 5;
  static constexpr float kResetSeconds = 2.0f;

  // Back-key presses; class-wide, so the count survives the reloads it causes.
  static int count;

  void update() override;

  void resetCount();
};
