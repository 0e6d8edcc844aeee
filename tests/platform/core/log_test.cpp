#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A long game writes far more lines than memory keeps: the latest ones stay, in order, and the
// count never passes twice the kept tail.
TEST(Log, KeepsABoundedTailOfTheLatestLines) {
  sg::Log log;
  log.setEcho(false);
  constexpr std::size_t kWritten = 10 * sg::Log::kKeptLines + 7;
  std::size_t most = 0;
  for (std::size_t k = 0; k < kWritten; ++k) {
    log.line("line " + std::to_string(k));
    most = std::max(most, log.lines().size());
  }
  EXPECT_LE(most, 2 * sg::Log::kKeptLines);
  const auto& lines = log.lines();
  ASSERT_GE(lines.size(), sg::Log::kKeptLines);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(lines[k], "line " + std::to_string(kWritten - lines.size() + k));
  }
  EXPECT_EQ(log.last(), "line " + std::to_string(kWritten - 1));
  EXPECT_NE(log.joined().find("line " + std::to_string(kWritten - sg::Log::kKeptLines) + "\n"), std::string::npos);
}

}  // namespace
