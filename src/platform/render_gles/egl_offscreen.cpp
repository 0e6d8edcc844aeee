#include "platform/render_gles/egl_offscreen.h"

#include <glad/gles2.h>
// glad first: EGL's headers must not pull in a system GL header.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/render_gles/gles_renderer.h"

namespace sg {

namespace {
[[maybe_unused]] void* eglLoader(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
}  // namespace

std::unique_ptr<EglOffscreen> EglOffscreen::create(std::string& error) {
#ifdef __EMSCRIPTEN__
  // A browser has no surfaceless GL: pictures are drawn by the page's own context (the window).
  error = "the browser build draws pictures only on the page's canvas";
  return nullptr;
#else
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "EGL has no platform displays (eglGetPlatformDisplayEXT)";
    return nullptr;
  }
  EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    error = "EGL's surfaceless platform is not available (is libegl-mesa0 with libgl1-mesa-dri installed?)";
    return nullptr;
  }
  std::unique_ptr<EglOffscreen> self(new EglOffscreen());
  self->display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = "EGL cannot bind OpenGL ES";
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
  if (ctx == EGL_NO_CONTEXT) {
    error = "EGL cannot make an OpenGL ES 3.0 context";
    return nullptr;
  }
  self->context_ = ctx;
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    error = "EGL cannot make the context current without a surface";
    return nullptr;
  }
  if (!loadGles(eglLoader, error)) return nullptr;
  return self;
#endif
}

// The display stays initialised for the rest of the process: it is one per process anyway, and
// terminating it would unload Mesa's driver only for the next picture to load it again.
EglOffscreen::~EglOffscreen() {
  if (!display_ || !context_) return;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

bool EglOffscreen::makeCurrent() { return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

}  // namespace sg
