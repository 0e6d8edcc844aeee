#pragma once
// Pictures in memory and as PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace sg {

// 8-bit RGBA, rows from the top.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Writes the picture next to `path` and moves it into place, so a failed write never leaves a
// half-written file behind. False with a message on any failure.
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);
bool readPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace sg
