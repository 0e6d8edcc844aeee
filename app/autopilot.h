#pragma once
// A driver for the stunt car that plays like a player: it presses and releases the "Left",
// "Right" and "Booster" widgets through the same pointer notifications a touch sends, steering
// along the level's route markers toward the next checkpoint and the finish. In the checkpoint
// race it hands the wheel to the race driver.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"

#include "app/race_autopilot.h"
#include "app/scenario.h"

namespace app {

class Autopilot : public FrameDriver {
 public:
  void beforeFrame(sg::Runtime& rt) override;

 private:
  void press(sg::Runtime& rt, std::string& held, const std::string& want);
  // What it looks up in a level, found once per level rather than by name every frame.
  void learnLevel(sg::Runtime& rt);
  RaceAutopilot race_;
  // Whether the scene in play is a race, decided once per scene.
  const sg::Scene* scene_ = nullptr;
  std::string sceneName_;
  bool inRace_ = false;
  std::string steer_;  // widget held for steering, "" for none
  std::string boost_;
  sg::ObjectId car_;  // the car the level was learnt for; a new car means a new level
  std::vector<sg::Vector3> route_;
  sg::Handle<sg::GameObject> finish_, rightButton_, boosterButton_;
};

// Makes `autopilot on` available to scenario scripts.
void installAutopilot();

}  // namespace app
