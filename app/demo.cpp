#include "app/demo.h"

#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/autopilot.h"
#include "app/demo_ads.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "race/game_manager.h"
#include "stunt/car.h"
#include "stunt/ingame_ui_control.h"

namespace app {

namespace {

constexpr double kLevelTimeLimitSeconds = 240.0;
// Longest wait for a screen the menu should reach (the splash takes 2 s, a level load 4.5 s).
constexpr double kScreenWaitSeconds = 10.0;
constexpr double kRaceTimeLimitSeconds = 120.0;
constexpr int kRaceLevels = 5;

struct RaceResult {
  bool finished = false;
  bool failed = false;
  float finishTime = 0.0f;
  int coins = 0;
  int levelCoins = 0;
  bool unlocked = false;  // the marker that opens the next level was stored
};

struct LevelResult {
  bool finished = false;
  bool gameOver = false;
  float runTime = 0.0f;
  int chancesLeft = 0;
  int coinsPaid = 0;
  float bestTime = 0.0f;
};

bool visible(const sg::Handle<sg::GameObject>& h) {
  const sg::GameObject* o = h.get();
  return o && o->activeInHierarchy();
}

// The player's side of the demo: taps buttons by name and waits for screens, frame by frame.
class Player {
 public:
  explicit Player(Host& host) : rt_(host.runtime()) {}

  int wallet() { return rt_.prefs().getInt(keys::kTotalCoins, 0); }
  int raceCoins() { return rt_.prefs().getInt(keys::kGameCoin, 0); }
  // Some object of that name is shown (menus reuse names such as "Home" on several panels).
  bool shown(const std::string& name) { return !rt_.scenes().findAllActive(name).empty(); }
  bool exists(const std::string& path) { return rt_.scenes().findAny(path) != nullptr; }
  std::string scene() { return rt_.scenes().activeSceneName(); }
  double seconds(int frames) const { return frames * rt_.frameTime(); }
  void frames(int n) { rt_.frames(n); }

  // Taps the button and lets the frame that handles it run, and the next, in which panels it
  // opened have started.
  void tap(const std::string& button) {
    if (!shown(button)) throw std::runtime_error("the player cannot see the button \"" + button + "\"");
    rt_.queueClick(button);
    rt_.frames(2);
  }
  // Runs frames until `done` holds; returns how many ran. Throws when it never does.
  int waitFor(const std::function<bool()>& done, const std::string& what) {
    const int limit = static_cast<int>(kScreenWaitSeconds / rt_.frameTime());
    for (int f = 0; f < limit; ++f) {
      if (done()) return f;
      rt_.frame();
    }
    throw std::runtime_error("gave up waiting for " + what + " (in the scene " + scene() + ")");
  }
  int waitForScene(const std::string& name) {
    // A scene whose file cannot be read or built never comes: say which file and why at once.
    const std::string errorBefore = rt_.scenes().lastError();
    const int frames = waitFor(
        [&] {
          const std::string& error = rt_.scenes().lastError();
          if (!error.empty() && error != errorBefore) throw std::runtime_error(error);
          return scene() == name;
        },
        "the scene " + name);
    rt_.frame();  // its components start
    return frames + 1;
  }

  // Drives the loaded stunt level with the autopilot to its finish or its end.
  LevelResult drive(const std::string& level, int coinsBefore) {
    LevelResult r;
    Autopilot pilot;
    const int maxFrames = static_cast<int>(kLevelTimeLimitSeconds / rt_.frameTime());
    for (int f = 0; f < maxFrames; ++f) {
      pilot.beforeFrame(rt_);
      rt_.frame();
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
    r.coinsPaid = wallet() - coinsBefore;
    r.bestTime = rt_.prefs().getFloat(keys::bestTime(level), 0.0f);
    return r;
  }

  // Races the loaded checkpoint-race level with the autopilot to its level-complete or game-over
  // popup.
  RaceResult race(int level) {
    RaceResult r;
    const int coinsBefore = rt_.prefs().getInt(keys::kGameCoin, 0);
    Autopilot pilot;
    const int maxFrames = static_cast<int>(kRaceTimeLimitSeconds / rt_.frameTime());
    for (int f = 0; f < maxFrames; ++f) {
      pilot.beforeFrame(rt_);
      rt_.frame();
      if (shown("GameCompleteMenu")) {
        r.finished = true;
        break;
      }
      if (shown("GameOverMenu")) {
        r.failed = true;
        break;
      }
    }
    pilot.beforeFrame(rt_);  // lets go of the pedals
    if (const GameManager* m = rt_.scenes().findObjectOfType<GameManager>()) {
      r.finishTime = m->finishTime();
      r.levelCoins = m->levelCoins();
    }
    r.coins = rt_.prefs().getInt(keys::kGameCoin, 0) - coinsBefore;
    r.unlocked = rt_.prefs().getInt(keys::unlockLevel(level), 0) == keys::kUnlockedMarker;
    return r;
  }

  std::string vehicleInRace() {
    const GameManager* m = rt_.scenes().findObjectOfType<GameManager>();
    const sg::GameObject* v = m ? m->currentVehicle() : nullptr;
    return v ? v->name() : std::string("no vehicle");
  }

 private:
  sg::Runtime& rt_;
};

// "Level2, Level3" of the level buttons whose lock overlays are gone, past the first. The last
// button's cover belongs to its video lock.
std::string openLevelButtons(Player& p, int buttons) {
  std::string open;
  for (int k = 2; k <= buttons; ++k) {
    const std::string level = "Level" + std::to_string(k);
    if (!p.exists("LevelSelection/Locks/" + level) && !p.exists("LevelSelection/Locks/" + level + "VideoLock/" + level))
      open += (open.empty() ? "" : ", ") + level;
  }
  return open.empty() ? "none" : open;
}

// The garage's video lock over the last vehicle, opened by a rewarded video that the viewer
// watches to the end; then back to the first vehicle.
void unlockWithVideo(Player& p, sg::Runtime& rt, AdsWatch& ads, std::ostream& out) {
  constexpr const char* kLock = "Player5VideoLock";
  const std::string path = "PlayerSelection/Display/Player5/" + std::string(kLock);
  if (!p.exists(path)) return;
  p.tap("Previous");
  p.tap("WatchVideoPlayer5");
  ads.report(rt, "the garage's video lock", out);
  // The video plays to its end and pays out; the player closes it.
  if (!rt.simulatedAds().payRewarded(1, "vehicle")) throw std::runtime_error("no rewarded video is playing");
  p.frames(2);
  rt.simulatedAds().closeRewarded();
  p.frames(2);
  out << "garage: video lock " << kLock << (p.exists(path) ? " still closed" : " opened") << " | stored "
      << rt.prefs().getInt(kLock, 0) << "\n";
  p.tap("Next");
}

// The checkpoint race through the scene-based front end: from the main menu into the stats
// garage, its free vehicle, the first level from the level select, then each next level from
// the level-complete popup, and home at the end.
int playRaces(Player& p, sg::Runtime& rt, AdsWatch& ads, std::ostream& out) {
  p.tap("Back");  // the level panel, then the garage
  p.tap("Back");
  p.tap("CheckpointRace");
  p.waitForScene("CarSelection");
  p.tap("Select");
  p.waitForScene("LevelSelection");
  p.tap("Level1");
  p.waitForScene("GamePlay");
  out << "checkpoint race: " << p.vehicleInRace() << " from the stats garage\n";
  // A pause at the start of the first race, and back.
  p.tap("Pause");
  ads.report(rt, "the race's pause", out);
  p.tap("Resume");
  int finished = 0;
  for (int level = 1; level <= kRaceLevels; ++level) {
    const RaceResult r = p.race(level);
    ads.report(rt, "the race's finish of Level " + std::to_string(level), out);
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
    if (level < kRaceLevels) {
      p.tap("NextLevel");
      p.frames(1);
    }
  }
  p.tap("Home");
  p.waitForScene("MainMenu");
  out << "race levels finished: " << finished << " of " << kRaceLevels << " | race coins: " << p.raceCoins()
      << " | back in the " << p.scene() << "\n";
  return finished;
}

}  // namespace

int runDemo(const HostOptions& options, std::ostream& out, std::ostream& err) {
  if (!(options.fps >= kDemoMinFps && options.fps <= kDemoMaxFps)) {
    std::ostringstream shown;
    shown << options.fps;
    err << "stuntgame demo: --fps: the demo's autopilots drive at " << kDemoMinFps << " to " << kDemoMaxFps
        << " frames a second, not " << shown.str() << " (run and play take 1 to 1000)\n";
    return 2;
  }
  HostOptions quiet = options;
  quiet.echoLog = false;
  try {
    Host host(quiet);
    Player p(host);
    sg::Runtime& rt = host.runtime();
    AdsWatch ads;
    out << "stuntgame demo: from the splash through the menu into every stunt level and every race level, driven by "
           "the autopilot\n";
    std::string error;
    if (!host.start(&error)) throw std::runtime_error(error);
    // The start-up scene's first frame starts the ad services: the banner shows at once.
    p.frames(1);
    ads.report(rt, "the start", out);
    const int splashFrames = 1 + p.waitForScene("Mainmenu");
    out << "splash: the main menu opened after " << p.seconds(splashFrames) << " s | wallet: " << p.wallet()
        << " coins\n";
    ads.report(rt, "the main menu", out);

    // The daily bonus is offered on a first start and on each new day, up to three claims.
    if (p.shown("DailyBonus")) {
      const int before = p.wallet();
      p.tap("day1");
      out << "daily bonus: claimed " << (p.wallet() - before) << " coins | wallet: " << p.wallet() << " coins\n";
    } else {
      out << "daily bonus: not offered today | wallet: " << p.wallet() << " coins\n";
    }

    int finished = 0;
    const std::vector<std::string> levels = {"Level1", "Level2", "Level3"};
    for (const auto& level : levels) {
      // Main menu -> garage -> level panel -> the level's button -> the button scheme.
      p.tap("Play");
      if (level == levels.front()) unlockWithVideo(p, rt, ads, out);
      p.tap("Select");
      out << "menu: level panel, open past the first: " << openLevelButtons(p, 9) << "\n";
      p.tap(level);
      p.tap("ButtonMode");
      const int loadFrames = p.waitForScene(level);
      out << "menu: " << level << " with the on-screen buttons, loaded " << p.seconds(loadFrames + 2)
          << " s after the choice | wallet: " << p.wallet() << " coins\n";

      const LevelResult r = p.drive(level, p.wallet());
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
          << (keys::isBestTime(r.bestTime) ? stunt::formatRaceTime(r.bestTime) : std::string("none"))
          << " | wallet: " << p.wallet() << " coins\n";
      if (!r.finished && !r.gameOver) break;
      // The level-complete panel brings its buttons in on its first frame.
      p.frames(1);
      p.waitFor([&] { return p.shown("Home"); }, "the Home button of " + level);
      p.tap("Home");
      p.waitForScene("MainMenu");
      ads.report(rt, "the main menu again", out);
    }
    p.tap("Play");
    p.tap("Select");
    out << "menu: level panel, open past the first: " << openLevelButtons(p, 9) << "\n";
    out << "levels finished: " << finished << " of " << levels.size() << " | wallet: " << p.wallet() << " coins\n";
    const int races = playRaces(p, rt, ads, out);
    return finished == static_cast<int>(levels.size()) && races == kRaceLevels ? 0 : 1;
  } catch (const std::exception& e) {
    err << "stuntgame demo: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace app
