#pragma once
// Scenario scripts: drive the game like a player and check what it shows and stores.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario_tokens.h"

namespace app {

// Exit statuses of `stuntgame run`.
enum ScenarioStatus { kScenarioPassed = 0, kScenarioFailed = 1, kScenarioBroken = 2 };

// A driver that plays along frame by frame (the autopilot); called after input is queued and
// before each frame runs.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  virtual void beforeFrame(sg::Runtime& rt) = 0;
};

struct ScenarioSession;

class Scenario {
 public:
  Scenario(HostOptions options, std::ostream& out, std::ostream& err);
  ~Scenario();
  // Runs a script file; returns the exit status.
  int runFile(const std::string& path);
  // Runs script text; `label` is the file name used in messages.
  int runText(const std::string& text, const std::string& label);
  sg::Runtime& runtime();

  // Installs the driver that `autopilot on` switches on.
  using DriverFactory = std::function<std::unique_ptr<FrameDriver>(sg::Runtime&)>;
  static void setAutopilotFactory(DriverFactory f);
  // The installed autopilot for this runtime; nullptr when the build has none.
  static std::unique_ptr<FrameDriver> makeAutopilot(sg::Runtime& rt);

  // Writes every command and term of the script language (`stuntgame run --commands`).
  static void printGrammar(std::ostream& out);

 private:
  std::unique_ptr<ScenarioSession> impl_;
};

}  // namespace app
