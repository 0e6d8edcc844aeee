#include "platform/render_gles/gles_renderer.h"

#include <glad/gles2.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics_components.h"

namespace sg {

bool loadGles(GlProcLoader loader, std::string& error) {
  const int version = gladLoadGLES2(reinterpret_cast<GLADloadfunc>(loader));
  if (version == 0 || GLAD_VERSION_MAJOR(version) < 3) {
    error = "the GL context offers no OpenGL ES 3.0";
    return false;
  }
  return true;
}

namespace {

const char* kMeshVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
// One upload a shape: the model matrix's columns with the colour in their unused fourth row,
// then the normal matrix's columns.
uniform vec4 uDraw[7];
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
void main() {
  mat4 model = mat4(vec4(uDraw[0].xyz, 0.0), vec4(uDraw[1].xyz, 0.0), vec4(uDraw[2].xyz, 0.0),
                    vec4(uDraw[3].xyz, 1.0));
  vec4 w = model * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(uDraw[4].xyz, uDraw[5].xyz, uDraw[6].xyz) * aNormal;
  vColor = vec4(uDraw[0].w, uDraw[1].w, uDraw[2].w, uDraw[3].w);
  gl_Position = uViewProj * w;
}
)";

// One sun, a sky fill from above and distance haze towards the sky colour.
const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
uniform vec3 uSun;
uniform vec3 uEye;
uniform vec3 uSky;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, -uSun), 0.0);
  float fill = 0.5 + 0.5 * n.y;
  vec3 lit = vColor.rgb * (0.28 + 0.62 * sun + 0.18 * fill);
  float d = length(vWorld - uEye);
  float haze = clamp((d - 120.0) / 500.0, 0.0, 0.75);
  fragColor = vec4(mix(lit, uSky, haze), vColor.a);
}
)";

// Camera-facing puffs: each vertex is a corner of its puff's square.
const char* kPuffVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in float aSize;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vec3 p = aCenter + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * aSize);
  gl_Position = uViewProj * vec4(p, 1.0);
}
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

// Glyphs: the atlas's coverage times the vertex colour.
const char* kFlatVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* kFlatFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Plain fills of the 2D layer, most of its pixels: no atlas.
const char* kFillVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* kFillFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

GLuint compile(GLenum kind, const char* src, std::string& error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
  const GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  const GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

GpuMesh upload(const std::vector<float>& posNormal) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(posNormal.size() * sizeof(float)), posNormal.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  m.count = static_cast<GLsizei>(posNormal.size() / 6);
  glBindVertexArray(0);
  return m;
}

void release(GpuMesh& m) {
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  m = {};
}

uint64_t key(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

struct PuffVertex {
  float x, y, z, cx, cy, size;
  Rgba color;
};

}  // namespace

struct GlesRenderer::Impl {
  GLuint meshProgram = 0, puffProgram = 0, flatProgram = 0, fillProgram = 0;
  GLint fillMatrix = -1;
  GLint uViewProj = -1, uDraw = -1, uSun = -1, uEye = -1, uSky = -1;
  GLint puffViewProj = -1, puffRight = -1, puffUp = -1;
  GLint flatMatrix = -1, flatAtlas = -1;
  GpuMesh builtin[kBuiltinMeshCount];
  std::unordered_map<uint64_t, GpuMesh> colliderMeshes;
  GLuint atlas = 0;
  GLuint dynVao = 0, dynVbo = 0;  // streamed each frame: puffs, labels, the 2D layer
  std::vector<PuffVertex> puffs;
  std::vector<float> scratch;

  ~Impl() {
    for (auto& m : builtin) release(m);
    for (auto& [k, m] : colliderMeshes) release(m);
    if (atlas) glDeleteTextures(1, &atlas);
    if (dynVbo) glDeleteBuffers(1, &dynVbo);
    if (dynVao) glDeleteVertexArrays(1, &dynVao);
    for (GLuint p : {meshProgram, puffProgram, flatProgram, fillProgram})
      if (p) glDeleteProgram(p);
  }

  // A mesh collider goes with its scene, and so does its mesh: its key carries the collider's
  // generation and never comes back, so every scene load would otherwise leave its meshes behind.
  uint64_t meshesCheckedAt = 0;  // Object::destroyedCount() when no mesh's collider was dead
  void dropMeshesOfDeadColliders() {
    if (Object::destroyedCount() == meshesCheckedAt) return;
    meshesCheckedAt = Object::destroyedCount();
    for (auto it = colliderMeshes.begin(); it != colliderMeshes.end();) {
      const ObjectId id{static_cast<uint32_t>(it->first), static_cast<uint32_t>(it->first >> 32)};
      if (Object::resolve(id) != nullptr) {
        ++it;
        continue;
      }
      release(it->second);
      it = colliderMeshes.erase(it);
    }
  }

  const GpuMesh* colliderMesh(ObjectId id) {
    auto it = colliderMeshes.find(key(id));
    if (it != colliderMeshes.end()) return &it->second;
    auto* mc = dynamic_cast<MeshCollider*>(static_cast<Component*>(Object::resolve(id)));
    if (!mc) return nullptr;
    triangleMeshVertices(mc->vertices(), mc->triangles(), scratch);
    return &colliderMeshes.emplace(key(id), upload(scratch)).first->second;
  }

  // Streams `bytes` into the shared dynamic buffer. The store is given up and taken anew each
  // time, so the driver never waits for a draw that still reads the old contents.
  void stream(const void* data, GLsizeiptr bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STREAM_DRAW);
  }

  // Attribute pointers capture the buffer bound when they are set: stream first.
  void flatLayout(bool world) {
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    const GLsizei stride = world ? sizeof(WorldVertex) : sizeof(UiVertex);
    const int posCount = world ? 3 : 2;
    for (GLuint k = 0; k < 4; ++k) glDisableVertexAttribArray(k);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, posCount, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(posCount * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>((posCount + 2) * sizeof(float)));
  }
};

GlesRenderer::GlesRenderer() = default;
GlesRenderer::~GlesRenderer() = default;

bool GlesRenderer::init(const Font& font, std::string& error) {
  auto im = std::make_unique<Impl>();
  im->meshProgram = link(kMeshVs, kMeshFs, error);
  im->puffProgram = im->meshProgram ? link(kPuffVs, kPuffFs, error) : 0;
  im->flatProgram = im->puffProgram ? link(kFlatVs, kFlatFs, error) : 0;
  im->fillProgram = im->flatProgram ? link(kFillVs, kFillFs, error) : 0;
  if (!im->fillProgram) return false;
  im->fillMatrix = glGetUniformLocation(im->fillProgram, "uMatrix");
  im->uViewProj = glGetUniformLocation(im->meshProgram, "uViewProj");
  im->uDraw = glGetUniformLocation(im->meshProgram, "uDraw");
  im->uSun = glGetUniformLocation(im->meshProgram, "uSun");
  im->uEye = glGetUniformLocation(im->meshProgram, "uEye");
  im->uSky = glGetUniformLocation(im->meshProgram, "uSky");
  im->puffViewProj = glGetUniformLocation(im->puffProgram, "uViewProj");
  im->puffRight = glGetUniformLocation(im->puffProgram, "uRight");
  im->puffUp = glGetUniformLocation(im->puffProgram, "uUp");
  im->flatMatrix = glGetUniformLocation(im->flatProgram, "uMatrix");
  im->flatAtlas = glGetUniformLocation(im->flatProgram, "uAtlas");
  std::vector<float> v;
  for (int k = 0; k < kBuiltinMeshCount; ++k) {
    builtinMeshVertices(static_cast<BuiltinMesh>(k), v);
    im->builtin[k] = upload(v);
  }
  glGenTextures(1, &im->atlas);
  glBindTexture(GL_TEXTURE_2D, im->atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasWidth, Font::kAtlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
               font.atlas().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &im->dynVao);
  glGenBuffers(1, &im->dynVbo);
  if (glGetError() != GL_NO_ERROR) {
    error = "GL refused the renderer's resources";
    return false;
  }
  impl_ = std::move(im);
  return true;
}

void GlesRenderer::draw(const FrameData& f) {
  Impl& im = *impl_;
  im.dropMeshesOfDeadColliders();
  const float sky[3] = {0.53f, 0.72f, 0.9f};
  glViewport(0, 0, f.width, f.height);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  if (f.hasCamera)
    glClearColor(sky[0], sky[1], sky[2], 1);
  else
    glClearColor(0.6f, 0.68f, 0.8f, 1);  // a menu with no camera: light, under dark labels
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const float aspect = f.height > 0 ? static_cast<float>(f.width) / static_cast<float>(f.height) : 1.0f;
  const Mat4 viewProj =
      Mat4::perspective(f.fieldOfView, aspect, f.nearClip, 1500.0f) * Mat4::view(f.eye, f.cameraRotation);
  if (f.hasCamera && !f.meshes.empty()) {
    glUseProgram(im.meshProgram);
    glUniformMatrix4fv(im.uViewProj, 1, GL_FALSE, viewProj.m);
    const float sun[3] = {0.36f, -0.82f, 0.44f};
    const float len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    glUniform3f(im.uSun, sun[0] / len, sun[1] / len, sun[2] / len);
    glUniform3f(im.uEye, f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(im.uSky, sky[0], sky[1], sky[2]);
    const auto drawMesh = [&](const MeshDraw& d) {
      const GpuMesh* m = d.collider.isNull() ? &im.builtin[d.builtin] : im.colliderMesh(d.collider);
      if (!m || m->count == 0) return;
      glBindVertexArray(m->vao);
      float u[28];
      for (int k = 0; k < 16; ++k) u[k] = d.model.m[k];
      u[3] = d.color.r, u[7] = d.color.g, u[11] = d.color.b, u[15] = d.color.a;
      for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) u[16 + col * 4 + row] = d.normal[col * 3 + row];
        u[16 + col * 4 + 3] = 0;
      }
      glUniform4fv(im.uDraw, 7, u);
      glDrawArrays(GL_TRIANGLES, 0, m->count);
    };
    // Solid meshes first; see-through ones (ghosts) after them, blended over what they cover.
    bool seeThrough = false;
    for (const MeshDraw& d : f.meshes) {
      if (d.color.a < 1.0f) {
        seeThrough = true;
        continue;
      }
      drawMesh(d);
    }
    if (seeThrough) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (const MeshDraw& d : f.meshes)
        if (d.color.a < 1.0f) drawMesh(d);
      glDepthMask(GL_TRUE);
    }
  }

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (f.hasCamera && !f.particles.empty()) {
    im.puffs.clear();
    for (const Billboard& b : f.particles) {
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners)
        im.puffs.push_back(PuffVertex{b.position.x, b.position.y, b.position.z, c[0], c[1], b.size, b.color});
    }
    glUseProgram(im.puffProgram);
    glUniformMatrix4fv(im.puffViewProj, 1, GL_FALSE, viewProj.m);
    const Vector3 right = f.cameraRotation * Vector3::right(), up = f.cameraRotation * Vector3::up();
    glUniform3f(im.puffRight, right.x, right.y, right.z);
    glUniform3f(im.puffUp, up.x, up.y, up.z);
    glBindVertexArray(im.dynVao);
    im.stream(im.puffs.data(), static_cast<GLsizeiptr>(im.puffs.size() * sizeof(PuffVertex)));
    const GLsizei stride = sizeof(PuffVertex);
    for (GLuint k = 0; k < 4; ++k) glEnableVertexAttribArray(k);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(im.puffs.size()));
  }

  glUseProgram(im.flatProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, im.atlas);
  glUniform1i(im.flatAtlas, 0);
  if (f.hasCamera && !f.worldText.empty()) {
    glUniformMatrix4fv(im.flatMatrix, 1, GL_FALSE, viewProj.m);
    im.stream(f.worldText.data(), static_cast<GLsizeiptr>(f.worldText.size() * sizeof(WorldVertex)));
    im.flatLayout(true);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.worldText.size()));
  }
  glDisable(GL_DEPTH_TEST);
  if (!f.ui.empty()) {
    const Mat4 ortho = Mat4::ortho(static_cast<float>(f.width), static_cast<float>(f.height));
    glUniformMatrix4fv(im.flatMatrix, 1, GL_FALSE, ortho.m);
    glUseProgram(im.fillProgram);
    glUniformMatrix4fv(im.fillMatrix, 1, GL_FALSE, ortho.m);
    im.stream(f.ui.data(), static_cast<GLsizeiptr>(f.ui.size() * sizeof(UiVertex)));
    im.flatLayout(false);
    for (const UiRun& run : f.uiRuns) {
      glUseProgram(run.glyphs ? im.flatProgram : im.fillProgram);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace sg
