#include "app/demo.h"

#include <ostream>
#include <stdexcept>

#include "app/autopilot.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "race/game_manager.h"
#include "stunt/car.h"
#include "stunt/ingame_ui_control.h"

namespace app {

namespace {

constexpr double kLevelTimeLimitSeconds = 240.0;

struct LevelResult {
  bool finished = false;
  bool gameOver = false;
  float runTime = 0.0f;
  int chancesLeft = 0;
  int coinsPaid = 0;
  float bestTime = 0.0f;
  int respawns = 0;
};

bool visible(const sg::Handle<sg::GameObject>& h) {
  const sg::GameObject* o = h.get();
  return o && o->activeInHierarchy();
}

LevelResult playLevel(Host& host, const std::string& level) {
  sg::Runtime& rt = host.runtime();
  LevelResult r;
  const int coinsBefore = rt.prefs().getInt(keys::kTotalCoins, 0);
  std::string error;
  if (!rt.scenes().loadNow(level, &error)) throw std::runtime_error(error);
  Autopilot pilot;
  const int maxFrames = static_cast<int>(kLevelTimeLimitSeconds / rt.frameTime());
  for (int f = 0; f < maxFrames; ++f) {
    pilot.beforeFrame(rt);
    rt.frame();
    const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get();
    if (!hud) break;
    if (visible(hud->gamefinishmenuparent)) {
      r.finished = true;
      break;
    }
    if (visible(hud->gameendmenuparent)) {
      r.gameOver = true;
      break;
    }
  }
  if (const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get()) {
    r.runTime = hud->currentRaceTime;
    r.chancesLeft = hud->chancesCount;
  }
  r.coinsPaid = rt.prefs().getInt(keys::kTotalCoins, 0) - coinsBefore;
  r.bestTime = rt.prefs().getFloat(keys::bestTime(level), 0.0f);
  return r;
}

constexpr double kRaceTimeLimitSeconds = 120.0;
constexpr int kRaceLevels = 5;

struct RaceResult {
  bool finished = false;
  bool failed = false;
  float finishTime = 0.0f;
  int coins = 0;
  int levelCoins = 0;
  bool unlocked = false;  // the next level's marker was stored
};

bool shown(sg::Runtime& rt, const std::string& path) {
  const sg::GameObject* o = rt.scenes().findAny(path);
  return o && o->activeInHierarchy();
}

// Presses a button the way a tap does and lets the frame that handles it run, and the next one,
// in which a scene it loads starts.
void press(sg::Runtime& rt, const std::string& button) {
  rt.queueClick(button);
  rt.frames(2);
}

// One race as it comes: the autopilot drives until the level-complete or game-over popup.
RaceResult race(sg::Runtime& rt, int level) {
  RaceResult r;
  const int coinsBefore = rt.prefs().getInt(keys::kGameCoin, 0);
  Autopilot pilot;
  const int maxFrames = static_cast<int>(kRaceTimeLimitSeconds / rt.frameTime());
  for (int f = 0; f < maxFrames; ++f) {
    pilot.beforeFrame(rt);
    rt.frame();
    if (shown(rt, "HUD/GameCompleteMenu")) {
      r.finished = true;
      break;
    }
    if (shown(rt, "HUD/GameOverMenu")) {
      r.failed = true;
      break;
    }
  }
  pilot.beforeFrame(rt);  // lets go of the pedals
  if (const GameManager* m = rt.scenes().findObjectOfType<GameManager>()) {
    r.finishTime = m->finishTime();
    r.levelCoins = m->levelCoins();
  }
  r.coins = rt.prefs().getInt(keys::kGameCoin, 0) - coinsBefore;
  r.unlocked = rt.prefs().getInt(keys::unlockLevel(level), 0) == keys::kUnlockedMarker;
  return r;
}

// The checkpoint race through the scene-based front end: the free vehicle from the stats
// garage, the first level from the level select, then each next level from the complete popup.
int playRaces(Host& host, std::ostream& out) {
  sg::Runtime& rt = host.runtime();
  std::string error;
  if (!rt.scenes().loadNow("CarSelection", &error)) throw std::runtime_error(error);
  rt.frames(1);
  press(rt, "Select");
  press(rt, "Level1");
  const GameManager* m = rt.scenes().findObjectOfType<GameManager>();
  const sg::GameObject* vehicle = m ? m->currentVehicle() : nullptr;
  out << "checkpoint race: " << (vehicle ? vehicle->name() : std::string("no vehicle")) << " from the garage\n";
  int finished = 0;
  for (int level = 1; level <= kRaceLevels; ++level) {
    const RaceResult r = race(rt, level);
    out << "Level " << level << ": ";
    if (r.finished) {
      ++finished;
      out << "finished in " << stunt::formatRaceTime(r.finishTime);
    } else if (r.failed) {
      out << "game over";
    } else {
      out << "not finished within " << kRaceTimeLimitSeconds << " s";
    }
    out << " | coins collected " << r.coins << " of " << r.levelCoins << " | ";
    if (!r.unlocked)
      out << "nothing unlocked";
    else if (level < kRaceLevels)
      out << "unlocked Level " << level + 1;
    else
      out << "last level: no next level offered";
    out << "\n";
    if (!r.finished) break;
    if (level < kRaceLevels) press(rt, "NextLevel");
  }
  out << "race levels finished: " << finished << " of " << kRaceLevels
      << " | race coins: " << rt.prefs().getInt(keys::kGameCoin, 0) << "\n";
  return finished;
}

}  // namespace

int runDemo(const HostOptions& options, std::ostream& out, std::ostream& err) {
  HostOptions quiet = options;
  quiet.echoLog = false;
  try {
    Host host(quiet);
    sg::Runtime& rt = host.runtime();
    out << "stuntgame demo: the autopilot drives every stunt level and every race level\n";
    int finished = 0;
    const std::vector<std::string> levels = {"Level1", "Level2", "Level3"};
    for (const auto& level : levels) {
      const LevelResult r = playLevel(host, level);
      out << level << ": ";
      if (r.finished) {
        ++finished;
        out << "finished in " << stunt::formatRaceTime(r.runTime);
      } else if (r.gameOver) {
        out << "game over";
      } else {
        out << "not finished within " << kLevelTimeLimitSeconds << " s";
      }
      out << " | chances left " << r.chancesLeft << " | coins paid " << r.coinsPaid << " | best time "
          << (r.bestTime > 0.0f ? stunt::formatRaceTime(r.bestTime) : std::string("none")) << "\n";
    }
    out << "levels finished: " << finished << " of " << levels.size()
        << " | wallet: " << rt.prefs().getInt(keys::kTotalCoins, 0) << " coins\n";
    const int races = playRaces(host, out);
    return finished == static_cast<int>(levels.size()) && races == kRaceLevels ? 0 : 1;
  } catch (const std::exception& e) {
    err << "stuntgame demo: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace app
