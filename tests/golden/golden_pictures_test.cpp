// Golden pictures: every script of tests/golden and the README's picture script are played as a
// player would, from a fresh folder, and each picture they snapshot is compared with the one
// committed for it (tests/golden/NAME.png, the README's in docs/images). A look that changes on
// purpose is drawn anew with SG_UPDATE_GOLDENS=1; look at each picture before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/scenario.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/render/png_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = fs::path(SG_TEST_SOURCE_DIR).parent_path();

// The pictures a script snapshots, as it names them.
std::vector<std::string> snapshots(const fs::path& script) {
  std::ifstream in(script);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string command, file;
    if (words >> command >> file && command == "snapshot") out.push_back(file);
  }
  return out;
}

// Channels further apart than a rasteriser's rounding, and the worst of them.
struct Difference {
  int off = 0, worst = 0;
};

Difference compare(const sg::RgbaImage& a, const sg::RgbaImage& b) {
  Difference d;
  for (std::size_t k = 0; k < a.pixels.size(); ++k) {
    const int v = std::abs(static_cast<int>(a.pixels[k]) - static_cast<int>(b.pixels[k]));
    d.worst = std::max(d.worst, v);
    if (v > 6) ++d.off;
  }
  return d;
}

// Plays `script` in a fresh folder and compares each of its pictures with the one in `reference`
// of the same file name.
void matchScript(const fs::path& script, const fs::path& reference) {
  const std::vector<std::string> pictures = snapshots(script);
  ASSERT_FALSE(pictures.empty()) << script << " takes no pictures";
  sg::test::TempDir dir;
  for (const std::string& p : pictures) fs::create_directories((fs::path(dir.path()) / p).parent_path());
  const fs::path before = fs::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  std::ostringstream out, err;
  int status = 0;
  {
    app::HostOptions options;
    options.memoryPrefs = true;
    options.echoLog = false;
    app::installAutopilot();
    app::Scenario scenario(options, out, err);
    status = scenario.runFile(script.string());
  }
  fs::current_path(before);
  ASSERT_EQ(status, 0) << script << ": " << err.str();
  const bool update = std::getenv("SG_UPDATE_GOLDENS") != nullptr;
  for (const std::string& p : pictures) {
    const fs::path made = fs::path(dir.path()) / p, want = reference / fs::path(p).filename();
    if (update) fs::copy_file(made, want, fs::copy_options::overwrite_existing);
    sg::RgbaImage got, golden;
    std::string error;
    ASSERT_TRUE(sg::readPng(made.string(), got, error)) << error;
    ASSERT_TRUE(sg::readPng(want.string(), golden, error)) << error << " (SG_UPDATE_GOLDENS=1 draws it)";
    ASSERT_EQ(got.width, golden.width) << p;
    ASSERT_EQ(got.height, golden.height) << p;
    const Difference d = compare(got, golden);
    EXPECT_LE(d.off, static_cast<int>(got.pixels.size() / 1000))
        << want << " is out of date: " << d.off << " channels differ by more than 6 (worst " << d.worst
        << "); SG_UPDATE_GOLDENS=1 draws it anew";
  }
}

TEST(GoldenPictures, EveryGoldenScriptMatchesItsPictures) {
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(kRepo / "tests" / "golden"))
    if (entry.path().extension() == ".scn") {
      SCOPED_TRACE(entry.path().string());
      matchScript(entry.path(), entry.path().parent_path());
      ++scripts;
    }
  EXPECT_GT(scripts, 0);
}

TEST(GoldenPictures, TheReadmePicturesAreUpToDate) {
  matchScript(kRepo / "tools" / "readme_pictures.scn", kRepo / "docs" / "images");
}

}  // namespace
