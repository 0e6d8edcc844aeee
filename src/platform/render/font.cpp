/*
 * Reads the text faces and the icon font, packs their glyphs into one shared coverage atlas, and
 * answers width and icon queries from the boxes and advances kept from that packing. Loading works
 * on local buffers and touches the members only once every step that can fail has passed, so a
 * failed load leaves the font as it was.
 */
#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace sg {

namespace {

struct FontFile {
  // The font info points into these bytes instead of copying them, so they must stay alive and
  // unmoved while it is used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

bool readFont(const std::string& path, FontFile& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + path;
    return false;
  }
  out.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The empty test comes first because the stb calls read the header without knowing the buffer's
  // length.
  if (out.data.empty() ||
      !stbtt_InitFont(&out.info, out.data.data(), stbtt_GetFontOffsetForIndex(out.data.data(), 0))) {
    error = path + " is not a TrueType font";
    return false;
  }
  return true;
}

}  // namespace

bool Font::load(std::string& error) {
  struct Source {
    const char* path;
    float pixels;
  };
  // Titles are drawn large, so the display face and the icons are baked larger.
  const Source text[kTextFaces] = {{kDefaultPath, 64.0f}, {kDisplayPath, 96.0f}, {kBodyPath, 64.0f}};
  FontFile files[kTextFaces + 1];
  for (int k = 0; k < kTextFaces; ++k)
    if (!readFont(text[k].path, files[k], error)) return false;
  if (!readFont(kIconPath, files[kTextFaces], error)) return false;

  std::vector<int> codepoints;
  for (const std::string& name : iconNames()) {
    const IconGlyph g = iconNamed(name);
    const int cp = iconCodepoint(g);
    if (cp != 0 && stbtt_FindGlyphIndex(&files[kTextFaces].info, cp) == 0) {
      error = std::string(kIconPath) + " has no icon \"" + name + "\"";
      return false;
    }
    // An icon without a codepoint takes a space, so each position in the table still matches its
    // IconGlyph value.
    codepoints.push_back(cp != 0 ? cp : ' ');
  }
  // "none" has no codepoint of its own: keep the table in icon order.
  codepoints[0] = ' ';

  std::vector<uint8_t> atlas(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight);
  stbtt_pack_context pack;
  if (!stbtt_PackBegin(&pack, atlas.data(), kAtlasWidth, kAtlasHeight, 0, 1, nullptr)) {
    error = "cannot start packing the glyph atlas";
    return false;
  }
  std::vector<stbtt_packedchar> chars[kTextFaces + 1];
  bool ok = true;
  for (int k = 0; k < kTextFaces && ok; ++k) {
    // Codes 32 to 126, the same range the lookups index by ch - 32: 'A' (65) is entry 33.
    chars[k].resize(95);
    ok = stbtt_PackFontRange(&pack, files[k].data.data(), 0, text[k].pixels, 32, 95, chars[k].data()) != 0;
  }
  if (ok) {
    chars[kTextFaces].resize(codepoints.size());
    stbtt_pack_range range{};
    range.font_size = 96.0f;
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = chars[kTextFaces].data();
    ok = stbtt_PackFontRanges(&pack, files[kTextFaces].data.data(), 0, &range, 1) != 0;
  }
  // Runs on failure too, since it frees the packer's working memory.
  stbtt_PackEnd(&pack);
  if (!ok) {
    error = "the glyphs of the game's fonts do not fit the atlas";
    return false;
  }
  auto fill = [](Face& face, const std::vector<stbtt_packedchar>& packed, float pixels, const stbtt_fontinfo& info) {
    face.bakedPixels = pixels;
    face.glyphs.clear();
    for (const stbtt_packedchar& c : packed)
      face.glyphs.push_back(Baked{c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance});
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // Scaled to a height of one pixel, so ascent minus descent is 1: font units 1900 and -500 give
    // about 0.79 and -0.21.
    const float em = stbtt_ScaleForPixelHeight(&info, 1.0f);
    face.ascent = static_cast<float>(asc) * em;
    face.descent = static_cast<float>(desc) * em;
  };
  for (int k = 0; k < kTextFaces; ++k) fill(faces_[k], chars[k], text[k].pixels, files[k].info);
  fill(icons_, chars[kTextFaces], 96.0f, files[kTextFaces].info);
  atlas_ = std::move(atlas);
  return true;
}

float Font::width(std::string_view text, float px, FontFace face) const {
  const Face& f = faces_[index(face)];
  float w = 0;
  // Works byte by byte, so a two-byte UTF-8 character measures as two question marks.
  for (unsigned char ch : text) w += f.glyphs[(ch >= 32 && ch < 127) ? ch - 32 : '?' - 32].xadvance;
  return w * px / f.bakedPixels;
}

bool Font::icon(IconGlyph g, float px, float cx, float cy, GlyphQuad& out) const {
  const auto k = static_cast<std::size_t>(g);
  if (g == IconGlyph::None || k >= icons_.glyphs.size()) return false;
  const Baked& b = icons_.glyphs[k];
  // A blank glyph has no box to scale, and would risk a division by zero below.
  if (b.x1 <= b.x0) return false;
  // The glyph's own box, scaled so its larger side is px, centred on the point.
  const float w = static_cast<float>(b.x1 - b.x0), h = static_cast<float>(b.y1 - b.y0);
  // A 48 by 96 box at px 24 gets s = 0.25 and is drawn 12 by 24.
  const float s = px / std::max(w, h);
  // Only the atlas coordinates of this quad are kept; the position is replaced below.
  out = quad(b, 0, 0, 1);
  out.x0 = cx - w * s * 0.5f, out.x1 = cx + w * s * 0.5f;
  out.y0 = cy - h * s * 0.5f, out.y1 = cy + h * s * 0.5f;
  return true;
}

}  // namespace sg
