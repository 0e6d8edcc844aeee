// stuntgame: the headless game. `run FILE.scn` plays a scenario script, `demo` a playthrough.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/demo.h"
#include "app/ghost_files.h"
#include "app/play.h"
#include "app/replay.h"
#include "app/scenario.h"

namespace {

// Goes to standard output when help is asked for, and to standard error after a command line that
// cannot be used; the exit code is then 2.
const char* kUsage =
    "usage: stuntgame run FILE.scn [--prefs FILE | --memory] [--fps N] [--assets DIR] [--size WxH]\n"
    "                     [--screenshots DIR]\n"
    "       stuntgame run --commands\n"
    "       stuntgame demo [--prefs FILE | --memory] [--fps N] [--assets DIR]\n"
    "       stuntgame play [--prefs FILE | --memory] [--size WxH] [--screenshots DIR] [--assets DIR]\n"
    "       stuntgame ghost export LEVEL FILE [--vehicle N] [--prefs FILE] [--assets DIR]\n"
    "       stuntgame ghost import FILE [--prefs FILE] [--assets DIR]\n"
    "       stuntgame replay LEVEL [--prefs FILE] [--vehicle N] [--video FILE.mp4] [--size WxH] [--fps N]\n"
    "       stuntgame --help\n"
    "\n"
    "run    plays a scenario script; exit 0 when every expect held, 1 at the first failed\n"
    "       expect, 2 when the script cannot run\n"
    "       (--commands lists every command and term of the script language)\n"
    "demo   plays the game headless and prints a summary\n"
    "play   plays the game in a window with sound (mouse or touch, keys, Escape = back)\n"
    "ghost  export writes the best run of a level to a file; import stores a file's run as the\n"
    "       level's second ghost\n"
    "replay plays a level's best run in the window, or writes it to a video (--video FILE.mp4)\n"
    "--prefs FILE  the preferences store file (default: $XDG_DATA_HOME/stuntgame/prefs.db)\n"
    "--memory      keep preferences in memory only\n"
    "--fps N       frames per second of game time, 1 to 1000 (default 60; the demo 20 to 240)\n"
    "--assets DIR  play the scenes, templates and clips of another asset folder\n"
    "              (default: the installed assets, or the clone's)\n"
    "--size WxH    the screen (the window, or the headless frame) in pixels (default 1280x720)\n"
    "--screenshots DIR  where screenshots go (default: $XDG_DATA_HOME/stuntgame/screenshots)\n"
    "--scene NAME  play: start in scene NAME instead of the first one of the scene list\n"
    "--frames N    play, replay: stop after N frames\n"
    "--report      play: print the scene and the player's position when the game ends\n"
    "--vehicle N   ghost, replay: the run of race vehicle N (0 to 4; stunt levels have vehicle 0)\n"
    "--video FILE.mp4  replay: draw offscreen into a video at the game's frame rate\n";

// "1280x720" -> 1280, 720; both from 1 to 16384.
bool parseSize(const std::string& text, int& w, int& h) {
  // Splits at the first x, so "1280x720x2" leaves "720x2" for the height and is refused for its
  // letter.
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  auto number = [](const std::string& t, int& out) {
    // At most five digits reach stoi, so it cannot overflow or throw: "99999" converts and is then
    // refused by the range, "100000" is refused here. A sign or a space fails the digit test.
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(t);
    // The output is written before the range is checked, and the width before the height is looked
    // at. After a false return both may hold unusable values, so the caller must stop there, as
    // main does.
    return out >= 1 && out <= 16384;
  };
  return number(text.substr(0, x), w) && number(text.substr(x + 1), h);
}

}  // namespace

// Reads the command word first, then the options into structures shared by the commands, and
// dispatches last, when the options are complete. A command's own return value becomes the exit
// code; mistakes found here give 2.
int main(int argc, char** argv) {
  // A line shows when it is printed, also through a pipe (a window's first line, a demo's
  // progress).
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  // Matches just the exact form with three arguments. With anything more on the line, --commands
  // reaches the option loop and is refused as unexpected.
  if (command == "run" && argc == 3 && std::strcmp(argv[2], "--commands") == 0) {
    app::Scenario::printGrammar(std::cout);
    return 0;
  }
  app::HostOptions options;
  app::PlayOptions play;
  std::string script;
  std::vector<std::string> words;  // ghost: what to do and to what
  int vehicle = 0;
  app::ReplayOptions replay;
  // An option that takes a value matches only if another argument follows. As the last word it
  // falls through to the final branch and is reported as unexpected. The value itself is taken
  // whatever it looks like: "--prefs --memory" names a store file called "--memory".
  for (int k = 2; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--prefs" && k + 1 < argc) {
      options.prefsPath = argv[++k];
    } else if (a == "--assets" && k + 1 < argc) {
      options.assetDir = argv[++k];
    } else if (a == "--memory") {
      options.memoryPrefs = true;
    } else if (a == "--fps" && k + 1 < argc) {
      std::string error;
      if (!app::parseFrameRate(argv[++k], options.fps, error)) {
        std::cerr << "stuntgame: --fps: " << error << "\n";
        return 2;
      }
    } else if (a == "--size" && k + 1 < argc) {
      const std::string v = argv[++k];
      if (!parseSize(v, options.screenWidth, options.screenHeight)) {
        std::cerr << "stuntgame: malformed size \"" << v << "\" (WxH, such as 1280x720)\n";
        return 2;
      }
    } else if (a == "--screenshots" && k + 1 < argc) {
      options.screenshotDir = argv[++k];
    } else if (command == "play" && a == "--scene" && k + 1 < argc) {
      play.startScene = argv[++k];
    } else if ((command == "play" || command == "replay") && a == "--frames" && k + 1 < argc) {
      const std::string v = argv[++k];
      // Nine digits make at most 999999999, which fits an int of 32 bits, so stoi cannot throw.
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "stuntgame: malformed frame count \"" << v << "\"\n";
        return 2;
      }
      // Both structures get the count, as the command decides later which one is used. A count of
      // 0 means no limit, the same as leaving the option out.
      play.maxFrames = replay.maxFrames = std::stoi(v);
    } else if (command == "play" && a == "--report") {
      play.report = true;
    } else if (command == "replay" && a == "--video" && k + 1 < argc) {
      replay.video = argv[++k];
    } else if ((command == "ghost" || command == "replay") && a == "--vehicle" && k + 1 < argc) {
      const std::string v = argv[++k];
      // This checks the form alone and lets 0 to 999 through; for a replay, runReplay checks the
      // number against the level.
      if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "stuntgame: malformed vehicle number \"" << v << "\"\n";
        return 2;
      }
      vehicle = std::stoi(v);
    } else if ((command == "ghost" || command == "replay") && a.rfind("--", 0) != 0) {
      // Words keep their order. A level name with a space, such as "Level 3", has to be quoted in
      // the shell to arrive as one word.
      words.push_back(a);
    } else if (command == "run" && script.empty() && a.rfind("--", 0) != 0) {
      // The first plain word is the script; a second one finds it filled and ends in the branch
      // below.
      script = a;
    } else {
      // Plain words after demo or play end here too. So does a plain word after an unknown
      // command: "fly now" is answered with a complaint about "now", not about "fly".
      std::cerr << "stuntgame: unexpected argument \"" << a << "\"\n" << kUsage;
      return 2;
    }
  }
  // Checked after the loop, so the two options exclude each other in either order.
  if (!options.prefsPath.empty() && options.memoryPrefs) {
    std::cerr << "stuntgame: --prefs and --memory exclude each other\n";
    return 2;
  }
  // Stands ahead of the dispatch, so it has run before any of the commands below starts.
  app::installAutopilot();
  if (command == "run") {
    if (script.empty()) {
      std::cerr << "stuntgame: run needs a script file\n" << kUsage;
      return 2;
    }
    app::Scenario s(options, std::cout, std::cerr);
    return s.runFile(script);
  }
  if (command == "demo") return app::runDemo(options, std::cout, std::cerr);
  if (command == "ghost") return app::runGhostCommand(words, vehicle, options, std::cout, std::cerr);
  if (command == "replay") {
    // Exactly one word: an unquoted Level 3 gives two and is refused here.
    if (words.size() != 1) {
      std::cerr << "stuntgame: replay needs one level\n" << kUsage;
      return 2;
    }
    // The host options are copied, so this has to wait until the loop has read them all; a later
    // change to them would not reach the replay.
    replay.host = options;
    replay.level = words[0];
    replay.vehicle = vehicle;
    return app::runReplay(replay, std::cout, std::cerr);
  }
  if (command == "play") {
    play.host = options;
    return app::runPlay(play, std::cout, std::cerr);
  }
  // Reached only when the options themselves were accepted, since the loop runs before the command
  // word is judged.
  std::cerr << "stuntgame: unknown command \"" << command << "\"\n" << kUsage;
  return 2;
}
