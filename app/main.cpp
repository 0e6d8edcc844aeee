// stuntgame: the headless game. `run FILE.scn` plays a scenario script, `demo` a playthrough.
#include <cstring>
#include <iostream>
#include <string>

#include "app/autopilot.h"
#include "app/demo.h"
#include "app/scenario.h"

namespace {

const char* kUsage =
    "usage: stuntgame run FILE.scn [--prefs FILE | --memory] [--fps N] [--assets DIR]\n"
    "       stuntgame run --commands\n"
    "       stuntgame demo [--prefs FILE | --memory] [--fps N] [--assets DIR]\n"
    "       stuntgame --help\n"
    "\n"
    "run    plays a scenario script; exit 0 when every expect held, 1 at the first failed\n"
    "       expect, 2 when the script cannot run\n"
    "       (--commands lists every command and term of the script language)\n"
    "demo   plays the game headless and prints a summary\n"
    "--prefs FILE  the preferences store file (default: $XDG_DATA_HOME/stuntgame/prefs.db)\n"
    "--memory      keep preferences in memory only\n"
    "--fps N       frames per second of game time, 1 to 1000 (default 60)\n"
    "--assets DIR  play the scenes, templates and clips of another asset folder\n"
    "              (default: the installed assets, or the clone's)\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "run" && argc == 3 && std::strcmp(argv[2], "--commands") == 0) {
    app::Scenario::printGrammar(std::cout);
    return 0;
  }
  app::HostOptions options;
  std::string script;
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
    } else if (command == "run" && script.empty() && a.rfind("--", 0) != 0) {
      script = a;
    } else {
      std::cerr << "stuntgame: unexpected argument \"" << a << "\"\n" << kUsage;
      return 2;
    }
  }
  if (!options.prefsPath.empty() && options.memoryPrefs) {
    std::cerr << "stuntgame: --prefs and --memory exclude each other\n";
    return 2;
  }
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
  std::cerr << "stuntgame: unknown command \"" << command << "\"\n" << kUsage;
  return 2;
}
