/*
 * Plays a scenario script against a freshly built game host and turns the outcome into an exit
 * status. The text is split into lines and each line into tokens; the first token picks a row of
 * the command table, whose function works on the shared ScenarioSession. Trouble travels as
 * exceptions: Failed for an expectation that did not hold, Broken for a script that cannot be
 * carried out. The run loop turns the first one into a message with file and line number and stops
 * there. Field and object lookups here serve the command functions, which rely on the host
 * existing.
 */
#include "app/scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <ostream>

#include "app/scenario_session.h"
#include "platform/assets/assets.h"
#include "platform/core/type_registry.h"

namespace app {

namespace {

// A function-local static is constructed on first use, so a call made during another file's static
// initialisation still finds it ready.
Scenario::DriverFactory& autopilotFactory() {
  static Scenario::DriverFactory f;
  return f;
}

// The whole script file. A folder opens and reads as nothing on Linux, which would make a script
// in which every expect held; it is an error like any file that cannot be read.
bool readScript(const std::string& path, std::string& text, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the answer concerns the very file that is
  // read next. If fstat itself fails, the read decides.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    problem = "it is a folder";
    return false;
  }
  const bool read = sg::readToEnd(fd, std::numeric_limits<std::size_t>::max(), text, problem);
  ::close(fd);
  return read;
}

}  // namespace

// Turns the parser's LoadError into Broken, so a bad number counts as a mistake in the script;
// `what` names the argument in the message.
double parseNumberArg(const std::string& s, const char* what) {
  try {
    return sg::parseFloatText(s);
  } catch (const sg::LoadError&) {
    throw Broken("malformed " + std::string(what) + " \"" + s + "\"");
  }
}

int parseCountArg(const std::string& s, const char* what) {
  int v = 0;
  try {
    v = sg::parseIntText(s);
  } catch (const sg::LoadError&) {
    throw Broken("malformed " + std::string(what) + " \"" + s + "\"");
  }
  // Zero passes; a caller that needs at least one, such as `key hold`, checks that itself.
  if (v < 0) throw Broken(std::string(what) + " must not be negative");
  return v;
}

ScenarioSession::ScenarioSession(HostOptions o, std::ostream& os, std::ostream& es)
    : options(std::move(o)), out(os), err(es) {}

void ScenarioSession::needScene() {
  if (!rt().scenes().activeScene()) throw Broken("no scene is loaded yet (use start or load first)");
}

// Within a frame the autopilot acts first, then the frame runs, then held keys count down. After
// `key hold K 2` the count goes from 2 to 1 after the first frame and to 0 after the second, when
// the key-up is queued.
void ScenarioSession::runFrames(int n) {
  for (int k = 0; k < n; ++k) {
    if (autopilot) autopilot->beforeFrame(rt());
    rt().frame();
    for (auto it = releases.begin(); it != releases.end();) {
      if (--it->framesLeft <= 0) {
        rt().input().queueKeyUp(it->key);
        it = releases.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void ScenarioSession::requireObject(const std::string& name) {
  if (!rt().scenes().findAny(name)) throw Broken("no object named \"" + name + "\"");
}

// Splits at the first dot, takes off an optional index, then looks up type, field and component in
// that order. Without brackets the index stays negative, which stands for the whole field.
ScenarioSession::FieldRef ScenarioSession::fieldRef(const std::string& term) {
  const auto dot = term.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == term.size())
    throw Broken("expected TYPE.FIELD, got \"" + term + "\"");
  const std::string typeName = term.substr(0, dot);
  std::string fieldName = term.substr(dot + 1);
  FieldRef r;
  if (const auto br = fieldName.find('['); br != std::string::npos) {
    if (fieldName.back() != ']') throw Broken("malformed index in \"" + term + "\"");
    // The closing bracket was checked, so the length cannot wrap below zero. For `wheels[2]`, br
    // is 6 and the size 9: one character from position 7, "2".
    r.index = parseCountArg(fieldName.substr(br + 1, fieldName.size() - br - 2), "index");
    fieldName = fieldName.substr(0, br);
  }
  r.type = sg::TypeRegistry::instance().find(typeName);
  if (!r.type) throw Broken("unknown type \"" + typeName + "\"");
  r.field = r.type->field(fieldName);
  if (!r.field) throw Broken(typeName + " has no field \"" + fieldName + "\"");
  // Before a host exists there is nothing to search. A null component is accepted for a static
  // field, which belongs to no object.
  r.component = host ? rt().scenes().findObjectOfType(*r.type, true) : nullptr;
  if (!r.component && !r.field->isStatic) throw Broken("no " + typeName + " in the loaded scenes");
  return r;
}

sg::Value ScenarioSession::fieldValue(const FieldRef& r) {
  sg::Value v = r.field->get(r.component);
  if (r.index < 0) return v;
  if (v.kind != sg::Value::Kind::List) throw Broken(r.type->name + "." + r.field->name + " is not an array");
  if (r.index >= static_cast<int>(v.list.size()))
    throw Broken("index " + std::to_string(r.index) + " is past the end of " + r.type->name + "." + r.field->name +
                 " (" + std::to_string(v.list.size()) + " entries)");
  return v.list[r.index];
}

// A dot without a slash means TYPE.FIELD; a slash marks an object path, so `Root/part.1` is looked
// up by name. An unknown name throws, but an empty reference field can give null, which the caller
// must check.
sg::GameObject* ScenarioSession::objectOf(const std::string& target) {
  if (target.find('.') != std::string::npos && target.find('/') == std::string::npos) {
    const FieldRef r = fieldRef(target);
    if (!r.field->object) throw Broken(target + " is not an object reference");
    return r.field->object(r.component, r.index);
  }
  sg::GameObject* o = rt().scenes().findAny(target);
  if (!o) throw Broken("no object named \"" + target + "\"");
  return o;
}

// Needs at least one token; run skips empty lines before calling. The count leaves out the command
// word: `key hold K 3` has four tokens and so three arguments.
void ScenarioSession::line(const Tokens& a) {
  for (const ScenarioCommand& c : scenarioCommands()) {
    if (a[0] != c.name) continue;
    const int args = static_cast<int>(a.size()) - 1;
    if (args < c.minArgs || args > c.maxArgs) throw Broken(std::string("usage: ") + c.usage);
    c.run(*this, a);
    return;
  }
  throw Broken("unknown command \"" + a[0] + "\"");
}

int ScenarioSession::run(const std::string& text, const std::string& label) {
  int lineNo = 0;
  try {
    host = std::make_unique<Host>(options);
  } catch (const std::exception& e) {
    err << label << ": " << e.what() << "\n";
    return kScenarioBroken;
  }
  for (const std::string& raw : splitScenarioLines(text)) {
    // Counted before the check for empty lines, so a line without tokens still counts and messages
    // point at the right place.
    ++lineNo;
    const std::string where = label + ":" + std::to_string(lineNo) + ": ";
    try {
      Tokens tokens;
      try {
        tokens = tokenizeScenarioLine(raw);
      } catch (const std::runtime_error& e) {
        // Rethrown as Broken; left alone, a tokenizer error would reach the last handler and be
        // reported as the game stopping.
        throw Broken(e.what());
      }
      if (tokens.empty()) continue;
      line(tokens);
    } catch (const Failed& e) {
      err << where << e.what() << "\n";
      return kScenarioFailed;
    } catch (const Broken& e) {
      err << where << e.what() << "\n";
      return kScenarioBroken;
    } catch (const std::exception& e) {
      err << where << "the game stopped: " << e.what() << "\n";
      return kScenarioBroken;
    }
  }
  return kScenarioPassed;
}

void printScenarioGrammar(std::ostream& out) {
  out << "commands:\n";
  // Read from the same table that line dispatches on, so the help and the accepted commands stay
  // in step.
  for (const ScenarioCommand& c : scenarioCommands()) out << "  " << c.usage << "\n      " << c.meaning << "\n";
  out << "terms (for expect and print):\n";
  for (const ScenarioTerm& t : scenarioTerms())
    out << "  " << t.pattern << (t.prefix ? "ARG" : "") << "\n      " << t.meaning << "\n";
  out << "  TYPE.FIELD, TYPE.FIELD[i]\n      a field of the first component of TYPE in the loaded scenes\n";
}

Scenario::Scenario(HostOptions options, std::ostream& out, std::ostream& err)
    : impl_(std::make_unique<ScenarioSession>(std::move(options), out, err)) {}
// Defined here because unique_ptr needs the complete ScenarioSession to delete it, and the header
// only declares that type.
Scenario::~Scenario() = default;

sg::Runtime& Scenario::runtime() { return impl_->rt(); }

void Scenario::setAutopilotFactory(DriverFactory f) { autopilotFactory() = std::move(f); }

std::unique_ptr<FrameDriver> Scenario::makeAutopilot(sg::Runtime& rt) {
  // Calling an empty std::function throws bad_function_call, so a factory that was not installed
  // is answered with null.
  if (!autopilotFactory()) return nullptr;
  return autopilotFactory()(rt);
}

int Scenario::runFile(const std::string& path) {
  std::string text;
  std::string problem;
  if (!readScript(path, text, problem)) {
    impl_->err << path << ": cannot read the script (" << problem << ")\n";
    return kScenarioBroken;
  }
  return impl_->run(text, path);
}

int Scenario::runText(const std::string& text, const std::string& label) { return impl_->run(text, label); }

void Scenario::printGrammar(std::ostream& out) { printScenarioGrammar(out); }

}  // namespace app
