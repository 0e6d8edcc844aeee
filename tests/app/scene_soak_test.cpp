// A long session of scene loads, in a child process so that its peak memory is its own: what one
// load of a level leaves behind must be gone by the next, or a long game grows without end.
#include <sys/resource.h>

#include <gtest/gtest.h>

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

// Level1 loaded 4,000 times, a frame each: the peak after the last load stays within 2 MB of the
// peak after 500 loads. (Under AddressSanitizer freed memory is held back on purpose, so there
// the loads only run, fewer of them, for the sanitizer's checks.)
TEST(SceneSoak, PeakMemoryStaysFlatOverThousandsOfLevelLoads) {
  const int warmLoads = kSanitized ? 20 : 500;
  const int allLoads = kSanitized ? 160 : 4000;
  const std::string failure = sg::test::inChild([&]() -> std::string {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    app::Host host(o);
    sg::Runtime& rt = host.runtime();
    long warm = 0;
    for (int load = 1; load <= allLoads; ++load) {
      std::string error;
      if (!rt.scenes().loadNow("Level1", &error)) return "load " + std::to_string(load) + ": " + error;
      rt.frame();
      if (load == warmLoads) warm = peakKilobytes();
    }
    const long grown = peakKilobytes() - warm;
    if (!kSanitized && grown > 2048) {
      return "the peak grew by " + std::to_string(grown) + " KB from load " + std::to_string(warmLoads) + " to load " +
             std::to_string(allLoads);
    }
    return "";
  });
  EXPECT_EQ(failure, "");
}

// The race drawn after each of 300 loads: the meshes of each load's road go with it, and the peak
// after the last load stays within 2 MB of the peak after 50.
TEST(SceneSoak, PeakMemoryStaysFlatOverHundredsOfDrawnRaceLoads) {
  const int warmLoads = kSanitized ? 5 : 50;
  const int allLoads = kSanitized ? 20 : 300;
  const std::string failure = sg::test::inChild([&]() -> std::string {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    app::Host host(o);
    sg::Runtime& rt = host.runtime();
    long warm = 0;
    for (int load = 1; load <= allLoads; ++load) {
      std::string error;
      if (!rt.scenes().loadNow("GamePlay", &error)) return "load " + std::to_string(load) + ": " + error;
      rt.frame();
      sg::RgbaImage picture;
      if (!host.picture(64, 36, picture, error)) return "picture " + std::to_string(load) + ": " + error;
      if (load == warmLoads) warm = peakKilobytes();
    }
    const long grown = peakKilobytes() - warm;
    if (!kSanitized && grown > 2048) {
      return "the peak grew by " + std::to_string(grown) + " KB from load " + std::to_string(warmLoads) + " to load " +
             std::to_string(allLoads);
    }
    return "";
  });
  EXPECT_EQ(failure, "");
}

}  // namespace
