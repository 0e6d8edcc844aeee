#pragma once
// Scenario scripts: drive the game like a player and check what it shows and stores.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"

namespace app {

// Exit statuses of `stuntgame run`.
enum ScenarioStatus { kScenarioPassed = 0, kScenarioFailed = 1, kScenarioBroken = 2 };

// Splits a line into tokens: blanks separate, "double quotes" make one token (\" and \\ inside),
// # starts a comment outside quotes. Throws std::runtime_error on an unterminated quote.
std::vector<std::string> tokenizeScenarioLine(const std::string& line);

// A driver that plays along frame by frame (the autopilot); called after input is queued and
// before each frame runs.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  virtual void beforeFrame(sg::Runtime& rt) = 0;
};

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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app
