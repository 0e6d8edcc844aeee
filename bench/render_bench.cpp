// What the renderer costs on top of the GPU work itself: a frame of Level1 mid-drive, offscreen
// at 1280x720 on EGL (llvmpipe on a machine without a GPU), against a bare GLES program that
// draws the very same triangles (each shape's vertices already in world space, one draw call per
// mesh, the 2D layer in one more) with a shader of the same cost and no engine at all.
//
// The engine frame walks the scene, builds the frame (shapes, puffs, labels, widgets, glyphs)
// and draws it; both frames end in glFinish, neither reads pixels back.
//
// Counters:
//   engine_over_bare    median engine frame / median bare frame, taken in turns; goal <= 1.2
//   fps                 frames per second of that benchmark
//   allocs_per_frame    heap allocations per engine frame once the level is loaded; goal 0
//   draws               draw calls per frame
// Run twice for llvmpipe's threads: as is (one per core), and with LP_NUM_THREADS=2.
#include <benchmark/benchmark.h>
#include <glad/gles2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "app/scenario.h"
#include "platform/physics/physics_components.h"
#include "platform/render_gles/egl_offscreen.h"
#include "platform/render_gles/gl_target.h"
#include "platform/render_gles/scene_renderer.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// Every allocation of the program is counted; the global forms are replaced as a pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// One loaded level, a GL context and the engine's renderer, shared by both benchmarks.
struct World {
  std::unique_ptr<app::Host> host;
  std::unique_ptr<sg::EglOffscreen> egl;
  sg::GlTarget target;
  sg::SceneRenderer renderer;
  std::string error;

  World() {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    host = std::make_unique<app::Host>(o);
    sg::Runtime& rt = host->runtime();
    app::installAutopilot();
    if (!rt.scenes().loadNow("Level1", &error)) return;
    auto pilot = app::Scenario::makeAutopilot(rt);
    for (int k = 0; k < 150; ++k) {  // mid-drive, the car on the ramp
      pilot->beforeFrame(rt);
      rt.frame();
    }
    egl = sg::EglOffscreen::create(error);
    if (!egl || !renderer.init(error) || !target.bind(1280, 720, error)) egl.reset();
  }
  void drawEngine() {
    sg::Runtime& rt = host->runtime();
    renderer.drawScreen(rt.scenes(), rt.time().realtimeSinceStartup(), 1280, 720);
    glFinish();
  }
};

World& world() {
  static World w;
  return w;
}

const char* kVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
void main() { vNormal = aNormal; vWorld = aPos; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
const char* kFs = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, normalize(vec3(-0.36, 0.82, -0.44))), 0.0);
  vec3 lit = uColor.rgb * (0.28 + 0.62 * sun + 0.18 * (0.5 + 0.5 * n.y));
  float haze = clamp((length(vWorld - uEye) - 120.0) / 500.0, 0.0, 0.75);
  fragColor = vec4(mix(lit, vec3(0.53, 0.72, 0.9), haze), uColor.a);
}
)";
const char* kUiVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec4 aColor;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = vec4(aPos / vec2(640.0, 360.0) - 1.0, 0.0, 1.0); }
)";
const char* kUiFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kPuffVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() { vCorner = aCorner; vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
const char* kPuffFs = R"(#version 300 es
precision highp float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  if (r > 1.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - r));
}
)";

GLuint program(const char* vs, const char* fs) {
  auto shader = [](GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint p = glCreateProgram();
  glAttachShader(p, shader(GL_VERTEX_SHADER, vs));
  glAttachShader(p, shader(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(p);
  return p;
}

// The bare program: the engine's last frame flattened into world-space vertex buffers once.
struct Bare {
  struct Mesh {
    GLuint vao, vbo;
    GLsizei count;
    sg::Rgba color;
  };
  std::vector<Mesh> meshes;
  GLuint meshProgram = 0, uiProgram = 0, uiVao = 0, uiVbo = 0;
  GLsizei uiCount = 0;
  GLuint puffProgram = 0, puffVao = 0, puffVbo = 0;
  GLsizei puffCount = 0;
  sg::Mat4 viewProj;
  sg::Vector3 eye;

  explicit Bare(const sg::FrameData& f) {
    meshProgram = program(kVs, kFs);
    uiProgram = program(kUiVs, kUiFs);
    viewProj = sg::Mat4::perspective(f.fieldOfView, 1280.0f / 720.0f, f.nearClip, 1500.0f) *
               sg::Mat4::view(f.eye, f.cameraRotation);
    eye = f.eye;
    std::vector<float> local, world;
    for (const sg::MeshDraw& d : f.meshes) {
      if (d.collider.isNull()) {
        sg::builtinMeshVertices(static_cast<sg::BuiltinMesh>(d.builtin), local);
      } else {
        auto* mc = dynamic_cast<sg::MeshCollider*>(static_cast<sg::Component*>(sg::Object::resolve(d.collider)));
        if (!mc) continue;
        sg::triangleMeshVertices(mc->vertices(), mc->triangles(), local);
      }
      world.clear();
      for (std::size_t k = 0; k + 5 < local.size(); k += 6) {
        const float* v = &local[k];
        for (int r = 0; r < 3; ++r)
          world.push_back(d.model.at(r, 0) * v[0] + d.model.at(r, 1) * v[1] + d.model.at(r, 2) * v[2] +
                          d.model.at(r, 3));
        for (int r = 0; r < 3; ++r)
          world.push_back(d.normal[r] * v[3] + d.normal[3 + r] * v[4] + d.normal[6 + r] * v[5]);
      }
      Mesh m{0, 0, static_cast<GLsizei>(world.size() / 6), d.color};
      glGenVertexArrays(1, &m.vao);
      glGenBuffers(1, &m.vbo);
      glBindVertexArray(m.vao);
      glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(world.size() * sizeof(float)), world.data(),
                   GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
      meshes.push_back(m);
    }
    // The puffs, turned to face the camera once.
    puffProgram = program(kPuffVs, kPuffFs);
    std::vector<float> puffs;
    const sg::Vector3 right = f.cameraRotation * sg::Vector3::right(), up = f.cameraRotation * sg::Vector3::up();
    for (const sg::Billboard& b : f.particles) {
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        const sg::Vector3 p = b.position + (right * c[0] + up * c[1]) * (0.5f * b.size);
        puffs.insert(puffs.end(), {p.x, p.y, p.z, c[0], c[1], b.color.r, b.color.g, b.color.b, b.color.a});
      }
    }
    glGenVertexArrays(1, &puffVao);
    glGenBuffers(1, &puffVbo);
    glBindVertexArray(puffVao);
    glBindBuffer(GL_ARRAY_BUFFER, puffVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(puffs.size() * sizeof(float)), puffs.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
    puffCount = static_cast<GLsizei>(puffs.size() / 9);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.ui.size() * sizeof(sg::UiVertex)), f.ui.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(sg::UiVertex), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(sg::UiVertex), reinterpret_cast<void*>(16));
    uiCount = static_cast<GLsizei>(f.ui.size());
    glBindVertexArray(0);
  }

  void draw() {
    glViewport(0, 0, 1280, 720);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(0.53f, 0.72f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform3f(glGetUniformLocation(meshProgram, "uEye"), eye.x, eye.y, eye.z);
    const GLint color = glGetUniformLocation(meshProgram, "uColor");
    for (const Mesh& m : meshes) {
      glBindVertexArray(m.vao);
      glUniform4f(color, m.color.r, m.color.g, m.color.b, m.color.a);
      glDrawArrays(GL_TRIANGLES, 0, m.count);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (puffCount > 0) {
      glUseProgram(puffProgram);
      glUniformMatrix4fv(glGetUniformLocation(puffProgram, "uViewProj"), 1, GL_FALSE, viewProj.m);
      glBindVertexArray(puffVao);
      glDrawArrays(GL_TRIANGLES, 0, puffCount);
    }
    glDisable(GL_DEPTH_TEST);
    glUseProgram(uiProgram);
    glBindVertexArray(uiVao);
    glDrawArrays(GL_TRIANGLES, 0, uiCount);
    glDepthMask(GL_TRUE);
    glFinish();
  }
};

void BM_EngineFrame(benchmark::State& state) {
  World& w = world();
  if (!w.egl) {
    state.SkipWithError(("no GL: " + w.error).c_str());
    return;
  }
  for (int k = 0; k < 5; ++k) w.drawEngine();  // warm: buffers at their size, meshes uploaded
  const long long before = gAllocations.load();
  long long frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    w.drawEngine();
    ++frames;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
  state.counters["fps"] = static_cast<double>(frames) / secs;
  const sg::FrameData& f = w.renderer.lastFrame();
  state.counters["draws"] = static_cast<double>(f.meshes.size() + (f.particles.empty() ? 0 : 1) +
                                                (f.worldText.empty() ? 0 : 1) + f.uiRuns.size());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareFrame(benchmark::State& state) {
  World& w = world();
  if (!w.egl) {
    state.SkipWithError(("no GL: " + w.error).c_str());
    return;
  }
  w.drawEngine();
  Bare bare(w.renderer.lastFrame());
  for (int k = 0; k < 5; ++k) bare.draw();
  long long frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    bare.draw();
    ++frames;
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(frames);
  state.counters["fps"] = 1.0 / secs;
  state.counters["draws"] = static_cast<double>(bare.meshes.size() + 2);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both side by side, frame about frame, so that a busy machine slows both alike: the medians
// of each and their ratio.
void BM_EngineOverBare(benchmark::State& state) {
  World& w = world();
  if (!w.egl) {
    state.SkipWithError(("no GL: " + w.error).c_str());
    return;
  }
  w.drawEngine();
  Bare bare(w.renderer.lastFrame());
  std::vector<double> engine, plain;
  engine.reserve(1 << 16);
  plain.reserve(1 << 16);
  auto timed = [](auto&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : state) {
    engine.push_back(timed([&] { w.drawEngine(); }));
    plain.push_back(timed([&] { bare.draw(); }));
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double e = median(engine), b = median(plain);
  state.counters["engine_ms"] = e;
  state.counters["bare_ms"] = b;
  state.counters["engine_over_bare"] = e / b;
}
BENCHMARK(BM_EngineOverBare)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The engine's own work per frame, without GL: walking the scene into a frame's lists.
void BM_BuildFrame(benchmark::State& state) {
  World& w = world();
  sg::Font font;
  std::string error;
  if (!font.load(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  sg::FrameData f;
  sg::Runtime& rt = w.host->runtime();
  const sg::TextureColors& textures = w.host->textureColors();
  for (auto _ : state) sg::buildFrame(rt.scenes(), font, textures, 1280, 720, 1.0f, f);
  state.counters["shapes"] = static_cast<double>(f.meshes.size());
  state.counters["ui_vertices"] = static_cast<double>(f.ui.size());
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
