#pragma once
// A driver for the checkpoint race that plays like a player: it holds the on-screen pedals
// ("Accelerator", "BrakePedal") through the same pointer notifications a touch sends and steers
// with the joystick's "Horizontal" axis. It follows the level's route markers to the finish,
// reaches for the coins near its line, keeps clear of fire and slows for bends.
#include <cstddef>
#include <vector>

#include "platform/core/game_object.h"

class GameManager;

#include "app/scenario.h"

namespace app {

class RaceAutopilot : public FrameDriver {
 public:
  void beforeFrame(sg::Runtime& rt) override;
  // True while the scene holds a race for it to drive.
  static bool applies(sg::Runtime& rt);

 private:
  void learnLevel(sg::GameObject& track);
  void pedal(sg::Runtime& rt, bool& held, bool want, const char* widget);
  void letGo(sg::Runtime& rt);
  std::size_t nearestRoutePoint(const sg::Vector3& at, bool anywhere) const;

  sg::Handle<GameManager> race_;  // found once per race scene
  sg::ObjectId track_;            // the level the route was learnt for
  sg::ObjectId vehicle_;          // the vehicle driven; a new one (a respawn) looks for its place again
  std::vector<sg::Vector3> route_;
  std::vector<float> turn_;  // radians the route turns between the segments after each point
  std::vector<sg::Handle<sg::GameObject>> coins_;
  std::vector<sg::Vector3> coinAt_;  // where the coins lie (they move only with the magnet)
  std::vector<sg::Vector3> fireAt_;
  std::size_t progress_ = 0;  // route point the vehicle is nearest to
  std::size_t finish_ = 0;    // route point nearest to the finish line
  bool gas_ = false;
  bool brake_ = false;
  bool steering_ = false;
};

}  // namespace app
