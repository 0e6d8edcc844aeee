#pragma once
// A GLES 3.0 context without any display: EGL on Mesa's surfaceless platform. Pictures are drawn
// into a GlTarget. Works with only the software rasteriser.
#include <memory>
#include <string>

namespace sg {

class EglOffscreen {
 public:
  // nullptr with a message when there is no EGL, no surfaceless platform or no GLES 3.0. The
  // context is current afterwards.
  static std::unique_ptr<EglOffscreen> create(std::string& error);
  ~EglOffscreen();
  EglOffscreen(const EglOffscreen&) = delete;
  EglOffscreen& operator=(const EglOffscreen&) = delete;

  bool makeCurrent();

 private:
  EglOffscreen() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace sg
