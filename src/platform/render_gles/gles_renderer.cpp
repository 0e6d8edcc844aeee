#include "platform/render_gles/gles_renderer.h"

#include <glad/gles2.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics_components.h"
#include "platform/render_gles/gles_shaders.h"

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

uint64_t key(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

}  // namespace

struct GlesRenderer::Impl {
  GLuint meshProgram = 0, puffProgram = 0, flatProgram = 0, fillProgram = 0;
  GLint fillMatrix = -1;
  GLint uViewProj = -1, uDraw = -1, uSun = -1, uEye = -1, uSky = -1;
  GLint puffViewProj = -1, puffRight = -1, puffUp = -1;
  GLint flatMatrix = -1, flatAtlas = -1;
  MeshBuffer builtin[kBuiltinMeshCount];
  std::unordered_map<uint64_t, MeshBuffer> colliderMeshes;
  GLuint atlas = 0;
  GLuint dynVao = 0, dynVbo = 0;  // streamed each frame: puffs, labels, the 2D layer
  std::vector<PuffVertex> puffs;
  std::vector<float> scratch;

  ~Impl() {
    for (auto& m : builtin) releaseMesh(m);
    for (auto& [k, m] : colliderMeshes) releaseMesh(m);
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
      releaseMesh(it->second);
      it = colliderMeshes.erase(it);
    }
  }

  const MeshBuffer* colliderMesh(ObjectId id) {
    auto it = colliderMeshes.find(key(id));
    if (it != colliderMeshes.end()) return &it->second;
    auto* mc = dynamic_cast<MeshCollider*>(static_cast<Component*>(Object::resolve(id)));
    if (!mc) return nullptr;
    triangleMeshVertices(mc->vertices(), mc->triangles(), scratch);
    return &colliderMeshes.emplace(key(id), uploadMesh(scratch)).first->second;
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
  im->meshProgram = linkProgram(kMeshVertexShader, kMeshFragmentShader, error);
  im->puffProgram = im->meshProgram ? linkProgram(kPuffVertexShader, kPuffFragmentShader, error) : 0;
  im->flatProgram = im->puffProgram ? linkProgram(kGlyphVertexShader, kGlyphFragmentShader, error) : 0;
  im->fillProgram = im->flatProgram ? linkProgram(kFillVertexShader, kFillFragmentShader, error) : 0;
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
    im->builtin[k] = uploadMesh(v);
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
  const float* sky = kSkyColor;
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
    const float* sun = kSunDirection;
    const float len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    glUniform3f(im.uSun, sun[0] / len, sun[1] / len, sun[2] / len);
    glUniform3f(im.uEye, f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(im.uSky, sky[0], sky[1], sky[2]);
    for (const MeshDraw& d : f.meshes) {
      const MeshBuffer* m = d.collider.isNull() ? &im.builtin[d.builtin] : im.colliderMesh(d.collider);
      if (!m || m->count == 0) continue;
      glBindVertexArray(m->vao);
      float u[28];
      meshDrawUniform(d, u);
      glUniform4fv(im.uDraw, 7, u);
      glDrawArrays(GL_TRIANGLES, 0, m->count);
    }
  }

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (f.hasCamera && !f.particles.empty()) {
    im.puffs.clear();
    for (const Billboard& b : f.particles) appendPuffVertices(b, im.puffs);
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
