// The fuzz targets' committed inputs, played in every build: the seed corpus each fuzz run starts
// from, and regressions/, where every input that once crashed a target stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace {

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"scenario", sg::fuzz::scenario},
    {"scene", sg::fuzz::scene},
    {"prefs_file", sg::fuzz::prefsFile},
};

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, EverySeedAndRegressionPlaysWithoutFault) {
  const std::filesystem::path root = SG_FUZZ_DIR;
  const auto seeds = filesIn(root / "corpus" / GetParam().name);
  EXPECT_GE(seeds.size(), 3u) << "the seed corpus of " << GetParam().name << " is missing";
  auto inputs = seeds;
  for (const auto& f : filesIn(root / "regressions" / GetParam().name)) inputs.push_back(f);
  for (const auto& file : inputs) {
    SCOPED_TRACE(file.string());
    const std::string bytes = bytesOf(file);
    // A seed the target turned away would start the fuzzer from nothing.
    EXPECT_EQ(GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
