// Long sessions of scene loads, each in a child process so that its peak memory is its own: what
// one load leaves behind must be gone by the next, or a long game grows without end.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/host.h"
#include "platform/core/log.h"
#include "support/in_child.h"
#include "support/sanitized.h"

namespace {

using sg::test::kSanitized;

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Loads `scene` `allLoads` times with a frame each (and a picture, when `drawn`), and fails when
// the peak after the last load is more than 2 MB above the peak after `warmLoads`. Under
// AddressSanitizer freed memory is held back on purpose: there the loads only run, fewer of them,
// for the sanitizer's checks.
std::string soak(const std::string& scene, int warmLoads, int allLoads, bool drawn) {
  if (kSanitized) {
    warmLoads = std::max(1, warmLoads / 40);
    allLoads /= 40;
  }
  return sg::test::inChild([&]() -> std::string {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    app::Host host(o);
    sg::Runtime& rt = host.runtime();
    long warm = 0;
    for (int load = 1; load <= allLoads; ++load) {
      std::string error;
      if (!rt.scenes().loadNow(scene, &error)) return "load " + std::to_string(load) + ": " + error;
      rt.frame();
      sg::RgbaImage picture;
      if (drawn && !host.picture(64, 36, picture, error)) return "picture " + std::to_string(load) + ": " + error;
      if (load == warmLoads) warm = peakKilobytes();
    }
    const long grown = peakKilobytes() - warm;
    if (!kSanitized && grown > 2048) {
      return "the peak grew by " + std::to_string(grown) + " KB from load " + std::to_string(warmLoads) + " to load " +
             std::to_string(allLoads);
    }
    return "";
  });
}

TEST(SceneSoak, PeakMemoryStaysFlatOverThousandsOfLevelLoads) { EXPECT_EQ(soak("Level1", 500, 4000, false), ""); }

// The race drawn after each load: the meshes of each load's road go with it.
TEST(SceneSoak, PeakMemoryStaysFlatOverHundredsOfDrawnRaceLoads) { EXPECT_EQ(soak("GamePlay", 50, 300, true), ""); }

}  // namespace
