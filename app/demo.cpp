#include "app/demo.h"

#include <ostream>

#include "app/scenario.h"

namespace app {

int runDemo(const HostOptions& options, std::ostream& out, std::ostream& err) {
  Scenario s(options, out, err);
  return s.runText("start\nframes 60\nprint scene\n", "demo");
}

}  // namespace app
