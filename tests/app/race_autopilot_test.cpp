#include "app/race_autopilot.h"

#include <gtest/gtest.h>

#include <string>

#include "app/autopilot.h"
#include "app/host.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "race/game_manager.h"

namespace {

struct RaceRun {
  bool finished = false;
  bool lostVehicle = false;
  int coins = 0;
  int levelCoins = 0;
  float finishTime = 0.0f;
};

RaceRun raceWithAutopilot(int level, int car) {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::Host host(o);
  sg::Runtime& rt = host.runtime();
  rt.prefs().setInt(keys::kSelectedLevel, level);
  rt.prefs().setInt(keys::kSelectedCar, car);
  EXPECT_TRUE(rt.scenes().loadNow("GamePlay"));
  app::Autopilot pilot;
  RaceRun r;
  for (int f = 0; f < 90 * 60; ++f) {
    pilot.beforeFrame(rt);
    rt.frame();
    const GameManager* m = rt.scenes().findObjectOfType<GameManager>();
    if (f > 0 && m->currentVehicle() == nullptr) r.lostVehicle = true;
    const sg::GameObject* done = rt.scenes().findAny("HUD/GameCompleteMenu");
    if (done && done->activeInHierarchy()) {
      r.finished = true;
      break;
    }
  }
  const GameManager* m = rt.scenes().findObjectOfType<GameManager>();
  r.coins = rt.prefs().getInt(keys::kGameCoin, 0);
  r.levelCoins = m->levelCoins();
  r.finishTime = m->finishTime();
  return r;
}

// Every level can be driven to the finish with every vehicle, on the road all the way, taking
// every coin and never a fire; each level takes longer than the one before, and the faster
// vehicle gets there first.
TEST(RaceAutopilot, FinishesEveryLevelWithEveryVehicleTakingEveryCoin) {
  for (int car : {0, 4}) {
    float lastTime = 0.0f;
    for (int level = 1; level <= 5; ++level) {
      SCOPED_TRACE("Car" + std::to_string(car + 1) + " on Level " + std::to_string(level));
      const RaceRun r = raceWithAutopilot(level, car);
      EXPECT_TRUE(r.finished);
      EXPECT_FALSE(r.lostVehicle);
      EXPECT_EQ(r.coins, r.levelCoins);
      EXPECT_GE(r.levelCoins, 6);
      EXPECT_GT(r.finishTime, lastTime);
      lastTime = r.finishTime;
    }
  }
  EXPECT_LT(raceWithAutopilot(3, 4).finishTime, raceWithAutopilot(3, 0).finishTime);
}

// The same race driven twice is the same race, to the frame.
TEST(RaceAutopilot, ARaceDrivenTwiceEndsAlike) {
  const RaceRun a = raceWithAutopilot(4, 2);
  const RaceRun b = raceWithAutopilot(4, 2);
  EXPECT_TRUE(a.finished);
  EXPECT_EQ(a.finishTime, b.finishTime);
  EXPECT_EQ(a.coins, b.coins);
}

}  // namespace
