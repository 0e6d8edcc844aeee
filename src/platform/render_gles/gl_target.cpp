/*
 * Draws off screen into a framebuffer with colour and depth renderbuffers and copies the pixels
 * out. bind() comes first: it saves the current binding, rebuilds the buffers when the size
 * changes and leaves the target bound; read() then takes what is bound, and restore() goes back to
 * the saved binding. All of them need the same context current.
 */
#include "platform/render_gles/gl_target.h"

#include <glad/gles2.h>

#include <cstring>

namespace sg {

GlTarget::~GlTarget() { release(); }

void GlTarget::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed handles make a second release() do nothing, and the zero size makes the next bind()
  // build again.
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

void GlTarget::restore() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_)); }

bool GlTarget::bind(int width, int height, std::string& error) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " is beyond this GL's " +
            std::to_string(maxSize) + " pixels";
    return false;
  }
  if (width != width_ || height != height_) {
    release();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      release();
      error = "GL cannot draw into a " + std::to_string(width) + "x" + std::to_string(height) + " target";
      return false;
    }
    // Recorded only once the framebuffer is complete, so a failed build is tried again on the next
    // bind().
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

void GlTarget::read(RgbaImage& out) {
  out.width = width_;
  out.height = height_;
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  out.pixels.resize(row * height_);
  // Rows must follow each other without padding: with an alignment of 8, a width of 3 would give
  // 16 bytes a row where the buffer has 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  // GL's rows run from the bottom; pictures from the top.
  rowBuffer_.resize(row);
  // Swaps rows in pairs: with height 5, rows 0 and 4, then 1 and 3; the middle row stays.
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = out.pixels.data() + static_cast<std::size_t>(y) * row;
    uint8_t* b = out.pixels.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
    std::memcpy(rowBuffer_.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, rowBuffer_.data(), row);
  }
  // The frame is opaque; blending leaves coverage values in alpha.
  for (std::size_t k = 3; k < out.pixels.size(); k += 4) out.pixels[k] = 255;
}

}  // namespace sg
