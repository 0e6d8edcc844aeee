#include "platform/render/font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace sg {

static_assert(sizeof(stbtt_bakedchar) == 20, "the baked glyph layout matches stb_truetype's");

bool Font::load(const std::string& ttfPath, std::string& error) {
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + ttfPath;
    return false;
  }
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    error = ttfPath + " is not a TrueType font";
    return false;
  }
  std::vector<uint8_t> atlas(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight);
  stbtt_bakedchar chars[95];
  if (stbtt_BakeFontBitmap(data.data(), 0, kBakedPixels, atlas.data(), kAtlasWidth, kAtlasHeight, 32, 95, chars) <= 0) {
    error = "the glyphs of " + ttfPath + " do not fit the atlas";
    return false;
  }
  for (int k = 0; k < 95; ++k)
    baked_[k] =
        Baked{chars[k].x0, chars[k].y0, chars[k].x1, chars[k].y1, chars[k].xoff, chars[k].yoff, chars[k].xadvance};
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  const float em = stbtt_ScaleForPixelHeight(&info, 1.0f);
  ascent_ = static_cast<float>(asc) * em;
  descent_ = static_cast<float>(desc) * em;
  atlas_ = std::move(atlas);
  return true;
}

float Font::width(std::string_view text, float px) const {
  float w = 0;
  for (unsigned char ch : text) w += glyph(ch).xadvance;
  return w * px / kBakedPixels;
}

}  // namespace sg
