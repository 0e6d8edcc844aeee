#include "app/demo.h"

#include <ostream>
#include <stdexcept>

#include "app/autopilot.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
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

}  // namespace

int runDemo(const HostOptions& options, std::ostream& out, std::ostream& err) {
  HostOptions quiet = options;
  quiet.echoLog = false;
  try {
    Host host(quiet);
    sg::Runtime& rt = host.runtime();
    out << "stuntgame demo: the autopilot drives every stunt level\n";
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
          << (keys::isBestTime(r.bestTime) ? stunt::formatRaceTime(r.bestTime) : std::string("none")) << "\n";
    }
    out << "levels finished: " << finished << " of " << levels.size()
        << " | wallet: " << rt.prefs().getInt(keys::kTotalCoins, 0) << " coins\n";
    return finished == static_cast<int>(levels.size()) ? 0 : 1;
  } catch (const std::exception& e) {
    err << "stuntgame demo: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace app
