#pragma once
// A colour + depth framebuffer object of the current GLES context, and its pixels read back.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/png_file.h"

namespace sg {

class GlTarget {
 public:
  GlTarget() = default;
  ~GlTarget();  // with the context that made it current
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;

  // Binds a width x height target (made anew only when the size changes), remembering the
  // framebuffer bound before it.
  bool bind(int width, int height, std::string& error);
  // Binds again what was bound before bind(): a window's own framebuffer after a screenshot.
  void restore();
  // The bound target's pixels, rows from the top, opaque.
  void read(RgbaImage& out);
  void release();

 private:
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int previous_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rowBuffer_;
};

}  // namespace sg
