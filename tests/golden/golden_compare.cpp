// Compares the pictures a golden script drew with the committed ones of the same names:
//   golden_compare GOLDEN_DIR PICTURE.png...
// A picture matches when at most one channel value in a thousand differs from its golden by
// more than a few steps (rasterisers round differently; a changed screen differs by far more).
// Prints one line per picture that does not match, naming it and the difference, and exits 1.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/png_file.h"

namespace {

constexpr int kStep = 8;               // a channel off by more than this counts as changed
constexpr double kShare = 1.0 / 1000;  // of the channel values, at most this share may change

bool matches(const std::string& goldenDir, const std::string& drawnPath) {
  const std::string name = std::filesystem::path(drawnPath).filename().string();
  const std::string goldenPath = goldenDir + "/" + name;
  sg::RgbaImage drawn, golden;
  std::string error;
  if (!sg::readPng(drawnPath, drawn, error)) {
    std::printf("golden %s: the drawn picture cannot be read: %s\n", name.c_str(), error.c_str());
    return false;
  }
  if (!std::filesystem::exists(goldenPath)) {
    std::printf("golden %s: no golden picture %s (tools/make_pictures.sh draws it)\n", name.c_str(),
                goldenPath.c_str());
    return false;
  }
  if (!sg::readPng(goldenPath, golden, error)) {
    std::printf("golden %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  if (drawn.width != golden.width || drawn.height != golden.height) {
    std::printf("golden %s: drawn %dx%d, golden %dx%d\n", name.c_str(), drawn.width, drawn.height, golden.width,
                golden.height);
    return false;
  }
  long long off = 0;
  int worst = 0, wx = 0, wy = 0;
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x)
      for (int c = 0; c < 4; ++c) {
        const int d = std::abs(int(drawn.at(x, y)[c]) - int(golden.at(x, y)[c]));
        if (d > kStep) ++off;
        if (d > worst) worst = d, wx = x, wy = y;
      }
  const long long allowed = static_cast<long long>(static_cast<double>(drawn.pixels.size()) * kShare);
  if (off <= allowed) return true;
  std::printf(
      "golden %s: %lld channel values differ by more than %d (%lld allowed); worst %d at x %d, y %d from "
      "the top left; drawn: %s\n",
      name.c_str(), off, kStep, allowed, worst, wx, wy, std::filesystem::absolute(drawnPath).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: golden_compare GOLDEN_DIR PICTURE.png...\n");
    return 2;
  }
  bool ok = true;
  for (int k = 2; k < argc; ++k) ok = matches(argv[1], argv[k]) && ok;
  if (ok) std::printf("%d pictures match their goldens\n", argc - 2);
  return ok ? 0 : 1;
}
