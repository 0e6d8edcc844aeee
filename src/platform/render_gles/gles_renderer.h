#pragma once
// Draws a FrameData into the bound framebuffer with OpenGL ES 3.0. Needs a current GLES 3.0
// context whose functions were loaded with loadGles() (EGL offscreen or the SDL window).
#include <memory>
#include <string>

#include "platform/render/font.h"
#include "platform/render/frame_data.h"

namespace sg {

using GlProcLoader = void* (*)(const char* name);
// Loads the GLES 3.0 entry points of the current context; false when it offers less than 3.0.
bool loadGles(GlProcLoader loader, std::string& error);

class GlesRenderer {
 public:
  GlesRenderer();
  ~GlesRenderer();
  GlesRenderer(const GlesRenderer&) = delete;
  GlesRenderer& operator=(const GlesRenderer&) = delete;

  // Shaders, built-in shapes, the library's meshes and the glyph atlas; false with a message
  // when GL refuses.
  bool init(const Font& font, const MeshLibrary& meshes, std::string& error);
  // The whole frame: sky, world, particles, 3D labels, then the 2D layer on top.
  void draw(const FrameData& frame);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sg
