#pragma once
// The game's typeface, DejaVu Sans, baked once into a glyph atlas by stb_truetype. Characters
// outside printable ASCII show as '?'.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sg {

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels, y up
  float u0, v0, u1, v1;  // atlas
};

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr int kAtlasWidth = 1024;
  static constexpr int kAtlasHeight = 512;
  static constexpr float kBakedPixels = 64.0f;

  bool load(const std::string& ttfPath, std::string& error);
  bool loaded() const { return !atlas_.empty(); }
  // One byte of coverage per atlas texel.
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  // The texture coordinate of plain fills: outside the atlas, so the shader leaves it alone.
  static constexpr float kSolidUv = -1.0f;

  // Width of a line of text at `px` pixels per em-height.
  float width(std::string_view text, float px) const;
  float ascent(float px) const { return ascent_ * px; }
  float descent(float px) const { return descent_ * px; }  // negative
  // Calls emit(GlyphQuad) for each visible glyph of a line starting at (x, baseline).
  template <class Emit>
  void layout(std::string_view text, float px, float x, float baseline, Emit&& emit) const {
    const float k = px / kBakedPixels;
    for (unsigned char ch : text) {
      const Baked& b = glyph(ch);
      if (b.x1 > b.x0) {
        const float left = x + b.xoff * k, top = baseline - b.yoff * k;
        emit(GlyphQuad{left, top - static_cast<float>(b.y1 - b.y0) * k, left + static_cast<float>(b.x1 - b.x0) * k, top,
                       b.x0 / float(kAtlasWidth), b.y1 / float(kAtlasHeight), b.x1 / float(kAtlasWidth),
                       b.y0 / float(kAtlasHeight)});
      }
      x += b.xadvance * k;
    }
  }

 private:
  struct Baked {
    unsigned short x0, y0, x1, y1;
    float xoff, yoff, xadvance;
  };
  const Baked& glyph(unsigned char ch) const { return baked_[(ch >= 32 && ch < 127) ? ch - 32 : '?' - 32]; }
  std::vector<uint8_t> atlas_;
  Baked baked_[95] = {};
  float ascent_ = 0.8f, descent_ = -0.2f;  // per pixel of size
};

}  // namespace sg
