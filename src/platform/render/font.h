#pragma once
// The game's typefaces, baked once into one glyph atlas by stb_truetype: DejaVu Sans (the
// default face), Roboto Bold for titles and captions, Roboto Regular for messages, and the
// Font Awesome icons the UI names. Characters outside printable ASCII show as '?'.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/widgets.h"

namespace sg {

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels, y up
  float u0, v0, u1, v1;  // atlas
};

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDisplayPath = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";
  static constexpr const char* kBodyPath = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
  static constexpr const char* kIconPath = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
  static constexpr int kAtlasWidth = 2048;
  static constexpr int kAtlasHeight = 1024;

  // Every face from its Debian path.
  bool load(std::string& error);
  bool loaded() const { return !atlas_.empty(); }
  // One byte of coverage per atlas texel.
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  // The texture coordinate of plain fills: outside the atlas, so the shader leaves it alone.
  static constexpr float kSolidUv = -1.0f;

  // Width of a line of text at `px` pixels per em-height.
  float width(std::string_view text, float px, FontFace face = FontFace::Sans) const;
  float ascent(float px, FontFace face = FontFace::Sans) const { return faces_[index(face)].ascent * px; }
  float descent(float px, FontFace face = FontFace::Sans) const {
    return faces_[index(face)].descent * px;  // negative
  }
  // Calls emit(GlyphQuad) for each visible glyph of a line starting at (x, baseline).
  template <class Emit>
  void layout(std::string_view text, float px, float x, float baseline, Emit&& emit,
              FontFace face = FontFace::Sans) const {
    const Face& f = faces_[index(face)];
    const float k = px / f.bakedPixels;
    for (unsigned char ch : text) {
      const Baked& b = f.glyphs[(ch >= 32 && ch < 127) ? ch - 32 : '?' - 32];
      if (b.x1 > b.x0) emit(quad(b, x, baseline, k));
      x += b.xadvance * k;
    }
  }
  // The icon's glyph as a square of `px` pixels centred on (cx, cy); false for no icon.
  bool icon(IconGlyph g, float px, float cx, float cy, GlyphQuad& out) const;

 private:
  struct Baked {
    unsigned short x0, y0, x1, y1;
    float xoff, yoff, xadvance;
  };
  struct Face {
    float bakedPixels = 64.0f;
    float ascent = 0.8f, descent = -0.2f;  // per pixel of size
    std::vector<Baked> glyphs;             // printable ASCII from 32
  };
  static constexpr int kTextFaces = 3;
  static int index(FontFace f) { return static_cast<int>(f); }
  static GlyphQuad quad(const Baked& b, float x, float baseline, float k) {
    const float left = x + b.xoff * k, top = baseline - b.yoff * k;
    return GlyphQuad{left,
                     top - static_cast<float>(b.y1 - b.y0) * k,
                     left + static_cast<float>(b.x1 - b.x0) * k,
                     top,
                     b.x0 / float(kAtlasWidth),
                     b.y1 / float(kAtlasHeight),
                     b.x1 / float(kAtlasWidth),
                     b.y0 / float(kAtlasHeight)};
  }
  std::vector<uint8_t> atlas_;
  Face faces_[kTextFaces];
  Face icons_;  // one glyph per IconGlyph, in its order
};

}  // namespace sg
