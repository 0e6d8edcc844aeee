#pragma once
// A driver for the stunt car that plays like a player: it presses and releases the "Left",
// "Right" and "Booster" widgets through the same pointer notifications a touch sends, steering
// along the level's route markers toward the next checkpoint and the finish.
#include <memory>
#include <string>

#include "app/scenario.h"

namespace app {

class Autopilot : public FrameDriver {
 public:
  void beforeFrame(sg::Runtime& rt) override;

 private:
  void press(sg::Runtime& rt, std::string& held, const std::string& want);
  std::string steer_;  // widget held for steering, "" for none
  std::string boost_;
};

// Makes `autopilot on` available to scenario scripts.
void installAutopilot();

}  // namespace app
