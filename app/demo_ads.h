#pragma once
// The demo's view of the ads: what the simulated networks showed since it last looked, as one
// line for the moment it is told.
#include <iosfwd>
#include <map>
#include <string>

namespace sg {
class Runtime;
}

namespace app {

class AdsWatch {
 public:
  // Writes "ads at MOMENT: KIND, KIND" for what was shown since the last call (nothing when
  // nothing was shown).
  void report(sg::Runtime& rt, const std::string& moment, std::ostream& out);

 private:
  std::map<std::string, int, std::less<>> seen_;
};

}  // namespace app
