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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "app/scenario.h"
#include "bench/counted_allocations.h"
#include "platform/physics/physics_components.h"
#include "platform/render_gles/egl_offscreen.h"
#include "platform/render_gles/gl_program.h"
#include "platform/render_gles/gl_target.h"
#include "platform/render_gles/mesh_shaders.h"
#include "platform/render_gles/scene_renderer.h"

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
    renderer.setLooks(host->looks());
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

// The renderer's own helper links the bare frame's programs, so both draw with one set of shaders.
GLuint program(const char* vs, const char* fs) {
  std::string error;
  const GLuint p = sg::linkProgram(vs, fs, error);
  if (!p) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    std::abort();
  }
  return p;
}

// The bare program: the engine's last frame flattened into world-space vertex buffers once, each
// vertex with its surface pattern, drawn with the engine's own sky, mesh and particle shaders
// (the same textures, made in the same shader) and no engine at all.
struct Bare {
  struct Mesh {
    GLuint vao, vbo;
    GLsizei count;
    sg::Rgba color;
    int material;
    std::vector<float> shadows;  // the blobs that reach it, as the engine picks them
    int shadowCount;
    bool haze;  // drawn with the distance's haze, as the engine picks it
  };
  std::vector<Mesh> meshes;
  // [material][with shadows][with haze]: the engine's program variants, picked as it picks them.
  GLuint meshPrograms[sg::kMaterialCount][2][2] = {};
  GLuint skyProgram = 0, uiProgram = 0, uiVao = 0, uiVbo = 0, skyVao = 0, skyVbo = 0;
  GLsizei uiCount = 0;
  GLuint puffProgram = 0, puffVao = 0, puffVbo = 0;
  GLsizei puffCount = 0;
  sg::Mat4 viewProj;
  sg::Vector3 eye, right, up, forward;
  float tanY = 0;

  Bare(const sg::FrameData& f, const sg::Looks& looks) {
    for (int k = 0; k < sg::kMaterialCount; ++k)
      for (int shadows = 0; shadows < 2; ++shadows)
        for (int haze = 0; haze < 2; ++haze)
          meshPrograms[k][shadows][haze] =
              program(sg::meshVertexShader(k, shadows, haze).c_str(), sg::meshFragmentShader(k, shadows, haze).c_str());
    skyProgram = program(sg::kSkyVertexShader, sg::kSkyFragmentShader);
    uiProgram = program(kUiVs, kUiFs);
    viewProj = sg::Mat4::perspective(f.fieldOfView, 1280.0f / 720.0f, f.nearClip, 1500.0f) *
               sg::Mat4::view(f.eye, f.cameraRotation);
    eye = f.eye;
    right = f.cameraRotation * sg::Vector3::right();
    up = f.cameraRotation * sg::Vector3::up();
    forward = f.cameraRotation * sg::Vector3::forward();
    tanY = std::tan(f.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    std::vector<float> local, world;
    for (const sg::MeshDraw& d : f.meshes) {
      bool ownPattern = false;
      if (!d.collider.isNull()) {
        auto* mc = dynamic_cast<sg::MeshCollider*>(static_cast<sg::Component*>(sg::Object::resolve(d.collider)));
        if (!mc) continue;
        sg::triangleMeshVertices(mc->vertices(), mc->triangles(), local);
      } else if (d.mesh < sg::kBuiltinMeshCount) {
        sg::builtinMeshVertices(static_cast<sg::BuiltinMesh>(d.mesh), local);
      } else {
        local = looks.meshes.at(d.mesh - sg::kBuiltinMeshCount).vertices;
        ownPattern = true;
      }
      world.clear();
      constexpr int kF = sg::kMeshVertexFloats;
      for (std::size_t k = 0; k + kF - 1 < local.size(); k += kF) {
        const float* v = &local[k];
        for (int r = 0; r < 3; ++r)
          world.push_back(d.model.at(r, 0) * v[0] + d.model.at(r, 1) * v[1] + d.model.at(r, 2) * v[2] +
                          d.model.at(r, 3));
        for (int r = 0; r < 3; ++r)
          world.push_back(d.normal[r] * v[3] + d.normal[3 + r] * v[4] + d.normal[6 + r] * v[5]);
        world.insert(world.end(), v + 6, v + 10);
        if (ownPattern)
          world.insert(world.end(), v + 10, v + 13);
        else
          world.insert(world.end(), {v[0] * d.scale.x, v[2] * d.scale.z, d.scale.x * 0.5f});
      }
      Mesh m{0, 0, static_cast<GLsizei>(world.size() / kF), d.color, d.material, {}, 0, false};
      sg::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (std::size_t k = 0; k + 2 < world.size(); k += kF) {
        lo = sg::Vector3{std::min(lo.x, world[k]), std::min(lo.y, world[k + 1]), std::min(lo.z, world[k + 2])};
        hi = sg::Vector3{std::max(hi.x, world[k]), std::max(hi.y, world[k + 1]), std::max(hi.z, world[k + 2])};
      }
      m.shadows.assign(4 * sg::FrameData::kMaxShadows, 0.0f);
      m.shadowCount = sg::shadowsOnto(f.shadows, lo, hi, m.shadows.data());
      m.haze = sg::showsHaze(lo, hi, f.eye);
      glGenVertexArrays(1, &m.vao);
      glGenBuffers(1, &m.vbo);
      glBindVertexArray(m.vao);
      glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(world.size() * sizeof(float)), world.data(),
                   GL_STATIC_DRAW);
      const GLsizei stride = kF * sizeof(float);
      const int sizes[4] = {3, 3, 4, 3}, at[4] = {0, 3, 6, 10};
      for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(static_cast<std::size_t>(at[a]) * sizeof(float)));
      }
      meshes.push_back(m);
    }
    const float sky[6] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &skyVbo);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The particles with the engine's own shader, their corners uploaded once.
    puffProgram = program(sg::kParticleVertexShader, sg::kParticleFragmentShader);
    std::vector<float> puffs;
    for (const sg::Billboard& b : f.particles) {
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners)
        puffs.insert(puffs.end(), {b.position.x, b.position.y, b.position.z, c[0], c[1], b.size,
                                   static_cast<float>(b.style), b.angle, b.color.r, b.color.g, b.color.b, b.color.a});
    }
    glGenVertexArrays(1, &puffVao);
    glGenBuffers(1, &puffVbo);
    glBindVertexArray(puffVao);
    glBindBuffer(GL_ARRAY_BUFFER, puffVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(puffs.size() * sizeof(float)), puffs.data(), GL_STATIC_DRAW);
    const int psizes[4] = {3, 2, 3, 4}, pat[4] = {0, 3, 5, 8};
    for (GLuint a = 0; a < 4; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, psizes[a], GL_FLOAT, GL_FALSE, 48,
                            reinterpret_cast<void*>(static_cast<std::size_t>(pat[a]) * sizeof(float)));
    }
    puffCount = static_cast<GLsizei>(puffs.size() / 12);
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
    const sg::Vector3 sun = sg::Vector3{0.36f, -0.82f, 0.44f}.normalized();
    const float horizon[3] = {0.74f, 0.83f, 0.9f}, zenith[3] = {0.3f, 0.52f, 0.85f};
    glViewport(0, 0, 1280, 720);
    glDisable(GL_BLEND);
    glClearColor(0.6f, 0.68f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    bool ready[sg::kMaterialCount][2][2] = {};
    for (const Mesh& m : meshes) {
      const bool shadows = m.shadowCount > 0;
      const GLuint prog = meshPrograms[m.material][shadows][m.haze];
      glUseProgram(prog);
      if (!ready[m.material][shadows][m.haze]) {
        ready[m.material][shadows][m.haze] = true;
        glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, viewProj.m);
        glUniform3f(glGetUniformLocation(prog, "uEye"), eye.x, eye.y, eye.z);
        glUniform3f(glGetUniformLocation(prog, "uSun"), sun.x, sun.y, sun.z);
        glUniform3fv(glGetUniformLocation(prog, "uHorizon"), 1, horizon);
        glUniform3fv(glGetUniformLocation(prog, "uZenith"), 1, zenith);
      }
      if (shadows) {
        glUniform4fv(glGetUniformLocation(prog, "uShadows"), m.shadowCount, m.shadows.data());
        glUniform1i(glGetUniformLocation(prog, "uShadowCount"), m.shadowCount);
      }
      glBindVertexArray(m.vao);
      const float u[32] = {1, 0, 0, m.color.r, 0, 1, 0, m.color.g, 0, 0, 1, m.color.b, 0, 0, 0, m.color.a,
                           1, 0, 0, 0,         0, 1, 0, 1,         0, 0, 1, 0,         1, 1, 1, 0};
      glUniform4fv(glGetUniformLocation(prog, "uDraw"), 8, u);
      glDrawArrays(GL_TRIANGLES, 0, m.count);
    }
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(skyProgram);
    glUniform3f(glGetUniformLocation(skyProgram, "uRight"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(skyProgram, "uUp"), up.x, up.y, up.z);
    glUniform3f(glGetUniformLocation(skyProgram, "uForward"), forward.x, forward.y, forward.z);
    glUniform2f(glGetUniformLocation(skyProgram, "uTan"), tanY * 1280.0f / 720.0f, tanY);
    glUniform3f(glGetUniformLocation(skyProgram, "uSun"), sun.x, sun.y, sun.z);
    glUniform3fv(glGetUniformLocation(skyProgram, "uHorizon"), 1, horizon);
    glUniform3fv(glGetUniformLocation(skyProgram, "uZenith"), 1, zenith);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (puffCount > 0) {
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glUseProgram(puffProgram);
      glUniformMatrix4fv(glGetUniformLocation(puffProgram, "uViewProj"), 1, GL_FALSE, viewProj.m);
      glUniform3f(glGetUniformLocation(puffProgram, "uRight"), right.x, right.y, right.z);
      glUniform3f(glGetUniformLocation(puffProgram, "uUp"), up.x, up.y, up.z);
      glBindVertexArray(puffVao);
      glDrawArrays(GL_TRIANGLES, 0, puffCount);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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
  const long long before = bench::allocations.load();
  long long frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    w.drawEngine();
    ++frames;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations.load() - before) / static_cast<double>(frames);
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
  Bare bare(w.renderer.lastFrame(), *w.host->looks());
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
  state.counters["draws"] = static_cast<double>(bare.meshes.size() + 3);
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
  Bare bare(w.renderer.lastFrame(), *w.host->looks());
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
  const sg::Looks& looks = *w.host->looks();
  for (auto _ : state) sg::buildFrame(rt.scenes(), font, looks, 1280, 720, 1.0f, f);
  state.counters["shapes"] = static_cast<double>(f.meshes.size());
  state.counters["ui_vertices"] = static_cast<double>(f.ui.size());
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
