#pragma once
// The start-up splash: it keeps the screen awake for the whole run and opens the main menu after
// 2 s, or at once when the player touches the screen.
#include "platform/core/component.h"

class SpalshScreen : public sg::Component {
 public:
  static constexpr float kMenuDelaySeconds = 2.0f;
  static constexpr int kNeverSleep = -1;

  void start() override;
  void update() override;

  void loadMenuLevel();
};
