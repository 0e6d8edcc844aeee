#pragma once
// Inside the scenario interpreter: the state of one script run, shared by the command table
// (scenario_commands.cpp) and the term table (scenario_terms.cpp). Not for use outside app/.
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"
#include "platform/core/value.h"
#include "platform/input/input.h"

namespace sg {
class Component;
struct FieldInfo;
struct TypeInfo;
}  // namespace sg

namespace app {

// A script line that cannot run: exit status 2.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An expect that did not hold: exit status 1.
struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Tokens = std::vector<std::string>;

struct ScenarioSession {
  HostOptions options;
  std::ostream& out;
  std::ostream& err;
  std::unique_ptr<Host> host;
  std::unique_ptr<FrameDriver> autopilot;
  struct Release {
    sg::Key key;
    int framesLeft;
  };
  std::vector<Release> releases;
  // What the latest `ghost import` said: "imported LEVEL" or the refusal's line.
  std::string lastGhostImport;

  ScenarioSession(HostOptions o, std::ostream& os, std::ostream& es);

  sg::Runtime& rt() { return host->runtime(); }
  void needScene();
  void runFrames(int n);
  void requireObject(const std::string& name);

  // TYPE.FIELD[i] -> the component, the field and the index.
  struct FieldRef {
    sg::Component* component = nullptr;
    const sg::FieldInfo* field = nullptr;
    const sg::TypeInfo* type = nullptr;
    int index = -1;
  };
  FieldRef fieldRef(const std::string& term);
  sg::Value fieldValue(const FieldRef& r);
  // An object named NAME (or a path), or the object a TYPE.FIELD reference holds.
  sg::GameObject* objectOf(const std::string& target);

  // Runs one tokenized line through the command table.
  void line(const Tokens& a);
  int run(const std::string& text, const std::string& label);
};

// Number and count arguments, with the script's own error message.
double parseNumberArg(const std::string& s, const char* what);
int parseCountArg(const std::string& s, const char* what);

// One command of the script language: its word, how many arguments follow it, its usage line and
// what it does. The table is the grammar: `stuntgame run --commands` prints it.
struct ScenarioCommand {
  const char* name;
  int minArgs;
  int maxArgs;
  const char* usage;
  const char* meaning;
  void (*run)(ScenarioSession&, const Tokens&);
};
const std::vector<ScenarioCommand>& scenarioCommands();

// One term that `expect` and `print` read: an exact word, or a prefix followed by an argument.
struct ScenarioTerm {
  const char* pattern;  // "scene", or "pref.int:" for a prefix term
  bool prefix;
  const char* meaning;
  sg::Value (*read)(ScenarioSession&, const std::string& arg);
};
const std::vector<ScenarioTerm>& scenarioTerms();
// Reads a term: the table first, then TYPE.FIELD.
sg::Value readTerm(ScenarioSession& s, const std::string& term);

// Writes the command and term tables, one line each.
void printScenarioGrammar(std::ostream& out);

}  // namespace app
