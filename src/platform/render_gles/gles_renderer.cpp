/*
 * Draws a frame of a 3D world and a 2D layer over it with OpenGL ES 3.0. The GL functions are
 * loaded first, then init links the programs and uploads the fixed meshes and the glyph atlas, and
 * after that draw turns each FrameData into GL calls. Within a frame the order matters: solid
 * shapes, sky, see-through shapes, particles, world text, the optional stretch to the screen, then
 * the 2D layer. Impl owns the GL objects, links lighter shader variants and builds collider meshes
 * on demand, and streams particles, text and the 2D layer through one shared buffer.
 */
#include "platform/render_gles/gles_renderer.h"

#include <glad/gles2.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/math/float_functions.h"
#include "platform/physics/physics_components.h"
#include "platform/render_gles/gl_program.h"
#include "platform/render_gles/gl_target.h"
#include "platform/render_gles/mesh_shaders.h"

namespace sg {

// The loader fills global function pointers, so this must succeed, with the GL context current,
// before other GL calls here. It yields 0 when loading fails; a 2.0 context is refused too, as the
// shaders are written in GLSL 300 es.
bool loadGles(GlProcLoader loader, std::string& error) {
  const int version = gladLoadGLES2(reinterpret_cast<GLADloadfunc>(loader));
  if (version == 0 || GLAD_VERSION_MAJOR(version) < 3) {
    error = "the GL context offers no OpenGL ES 3.0";
    return false;
  }
  return true;
}

namespace {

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

// The atlas has one channel, so coverage is read from red. Only alpha is scaled by it and the
// colour is left unmultiplied, which is why text is blended with GL_SRC_ALPHA.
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

// The fill program keeps position at location 0 and colour at location 2 like the glyph program,
// so both can draw from the single layout that flatLayout sets.
const char* kFillFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

// The sky's colours: the haze at the horizon (also what far shapes fade into) and the zenith.
constexpr float kHorizon[3] = {0.74f, 0.83f, 0.9f};
constexpr float kZenith[3] = {0.3f, 0.52f, 0.85f};

void meshLayout();

// Holds GL names without owning them: a copy shares the same buffer and nothing is freed until
// release is called. Only one copy of each mesh may therefore be released.
struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
  float halfWidth = 0;  // across X, for the surface patterns of a collider's own triangles
  Vector3 lo, hi;       // the box of its vertices, for the shadows that can reach it
};

// Expects whole vertices of kMeshVertexFloats floats, position first. An empty list gives a mesh
// with count 0, which drawMesh skips.
GpuMesh upload(const std::vector<float>& vertices) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  // The attribute pointers are recorded in the bound vertex array and refer to the bound buffer,
  // so both must be bound before this call.
  meshLayout();
  m.count = static_cast<GLsizei>(vertices.size() / kMeshVertexFloats);
  // The box starts at the first vertex, not at the origin: a mesh spanning x from 5 to 7 must get
  // lo.x = 5, while starting from zero would stretch it to 0.
  if (m.count > 0) m.lo = m.hi = Vector3{vertices[0], vertices[1], vertices[2]};
  for (std::size_t k = 0; k + 2 < vertices.size(); k += kMeshVertexFloats) {
    const Vector3 p{vertices[k], vertices[k + 1], vertices[k + 2]};
    m.lo = Vector3{std::min(m.lo.x, p.x), std::min(m.lo.y, p.y), std::min(m.lo.z, p.z)};
    m.hi = Vector3{std::max(m.hi.x, p.x), std::max(m.hi.y, p.y), std::max(m.hi.z, p.z)};
  }
  glBindVertexArray(0);
  return m;
}

// Clearing the struct afterwards makes a second release of the same object do nothing.
void release(GpuMesh& m) {
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  m = {};
}

// Packs the generation into the high 32 bits and the index into the low ones: generation 2, index
// 5 gives 0x0000000200000005. A reused index with a new generation thus gets its own entry.
// dropMeshesOfDeadColliders takes the key apart again, so the two must change together.
uint64_t key(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

// Uploaded as raw memory, so the order of fields must match the attribute offsets in draw: centre
// at float 0, corner at 3, size, style and angle at 5, colour at 8.
struct PuffVertex {
  float x, y, z, cx, cy, size, style, angle;
  Rgba color;
};

// A mesh's vertex layout: position, normal, colour and pattern (kMeshVertexFloats floats).
void meshLayout() {
  // The four attributes start at floats 0, 3, 6 and 10 and end at 13. A change in the vertex
  // format has to be made here, in the mesh builders and in the shader inputs alike.
  const GLsizei stride = kMeshVertexFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(10 * sizeof(float)));
}

}  // namespace

struct GlesRenderer::Impl {
  // The mesh programs, one a material, and where their uniforms are.
  struct MeshProgram {
    GLuint id = 0;
    // GL gives -1 for a uniform that a program lacks and ignores writes to that location, so
    // variants can be filled by the same code.
    GLint viewProj = -1, draw = -1, sun = -1, eye = -1, horizon = -1, zenith = -1, shadows = -1, shadowCount = -1,
          dim = -1;
    // Keeps a refused variant from being linked again at each draw.
    bool failed = false;  // GL refused to link it
  };
  // [material][with shadows][with haze], linked when first drawn with.
  MeshProgram meshPrograms[kMaterialCount][2][2];
  GLuint puffProgram = 0, flatProgram = 0, fillProgram = 0, skyProgram = 0;
  GLint fillMatrix = -1;
  GLint skyRight = -1, skyUp = -1, skyForward = -1, skyTan = -1, skySun = -1, skyHorizon = -1, skyZenith = -1,
        skyDim = -1;
  GLuint skyVao = 0, skyVbo = 0;
  std::vector<GpuMesh> library;  // the look library's meshes, uploaded at init
  GLint puffViewProj = -1, puffRight = -1, puffUp = -1, puffDim = -1;
  GLint flatMatrix = -1, flatAtlas = -1;
  GpuMesh builtin[kBuiltinMeshCount];
  std::unordered_map<uint64_t, GpuMesh> colliderMeshes;
  GLuint atlas = 0;
  GLuint dynVao = 0, dynVbo = 0;  // streamed each frame: puffs, labels, the 2D layer
  // This and scratch are members so that their memory is reused instead of being allocated anew
  // each time.
  std::vector<PuffVertex> puffs;
  std::vector<float> scratch;
  GlTarget world;  // the 3D view at a lower resolution, when the quality asks for one

  // Needs the GL context still current. Zero names are skipped, so an Impl that init gave up
  // halfway is cleaned up by the same code.
  ~Impl() {
    for (auto& m : builtin) release(m);
    for (auto& m : library) release(m);
    for (auto& [k, m] : colliderMeshes) release(m);
    if (skyVbo) glDeleteBuffers(1, &skyVbo);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (atlas) glDeleteTextures(1, &atlas);
    if (dynVbo) glDeleteBuffers(1, &dynVbo);
    if (dynVao) glDeleteVertexArrays(1, &dynVao);
    for (const auto& material : meshPrograms)
      for (const auto& shadows : material)
        for (const MeshProgram& p : shadows)
          if (p.id) glDeleteProgram(p.id);
    for (GLuint p : {puffProgram, flatProgram, fillProgram, skyProgram})
      if (p) glDeleteProgram(p);
  }

  // The program of a material drawn with or without shadows and haze. The lighter ones are
  // linked when first asked for; should one fail, the full one (linked at start) draws.
  const MeshProgram& meshProgram(int material, bool shadows, bool haze) {
    MeshProgram& p = meshPrograms[material][shadows][haze];
    if (p.id == 0 && !p.failed) {
      std::string error;
      p.failed = !linkMeshProgram(p, material, shadows, haze, error);
    }
    // The fallback exists for each material because init fails unless all the [1][1] variants
    // link. The reference points into the fixed array and stays valid as long as the Impl.
    return p.failed ? meshPrograms[material][1][1] : p;
  }
  static bool linkMeshProgram(MeshProgram& p, int material, bool shadows, bool haze, std::string& error) {
    p.id = linkProgram(meshVertexShader(material, shadows, haze).c_str(),
                       meshFragmentShader(material, shadows, haze).c_str(), error);
    if (!p.id) return false;
    p.viewProj = glGetUniformLocation(p.id, "uViewProj");
    p.draw = glGetUniformLocation(p.id, "uDraw");
    p.sun = glGetUniformLocation(p.id, "uSun");
    p.eye = glGetUniformLocation(p.id, "uEye");
    p.horizon = glGetUniformLocation(p.id, "uHorizon");
    p.zenith = glGetUniformLocation(p.id, "uZenith");
    p.shadows = glGetUniformLocation(p.id, "uShadows");
    p.shadowCount = glGetUniformLocation(p.id, "uShadowCount");
    p.dim = glGetUniformLocation(p.id, "uDim");
    return true;
  }

  // A mesh collider goes with its scene, and so does its mesh: its key carries the collider's
  // generation and never comes back, so every scene load would otherwise leave its meshes behind.
  uint64_t meshesCheckedAt = 0;  // Object::destroyedCount() when no mesh's collider was dead
  void dropMeshesOfDeadColliders() {
    // The walk over the map runs only when some object has been destroyed since the last check; in
    // other frames this costs one comparison.
    if (Object::destroyedCount() == meshesCheckedAt) return;
    meshesCheckedAt = Object::destroyedCount();
    for (auto it = colliderMeshes.begin(); it != colliderMeshes.end();) {
      // Undoes key(): the cast to 32 bits keeps the index and the shift leaves the generation.
      const ObjectId id{static_cast<uint32_t>(it->first), static_cast<uint32_t>(it->first >> 32)};
      if (Object::resolve(id) != nullptr) {
        ++it;
        continue;
      }
      release(it->second);
      // The GL objects are released first, as erasing the entry would only forget their names.
      // erase returns the next entry, so the loop must not advance as well.
      it = colliderMeshes.erase(it);
    }
  }

  // Builds a collider's mesh at its first draw and returns the stored one afterwards, so later
  // changes to its vertices are not picked up under the same id. Returns null if the id no longer
  // resolves or is not a mesh collider. The pointer survives further insertions into the map, but
  // not the removal of its entry.
  const GpuMesh* colliderMesh(ObjectId id) {
    auto it = colliderMeshes.find(key(id));
    if (it != colliderMeshes.end()) return &it->second;
    // The static_cast is valid only if the id belongs to a Component; the dynamic_cast then checks
    // which kind.
    auto* mc = dynamic_cast<MeshCollider*>(static_cast<Component*>(Object::resolve(id)));
    if (!mc) return nullptr;
    triangleMeshVertices(mc->vertices(), mc->triangles(), scratch);
    GpuMesh m = upload(scratch);
    // Half the width is taken as the largest distance from x = 0: vertices from x = -3 to 2 give
    // 3.
    for (const Vector3& v : mc->vertices()) m.halfWidth = std::max(m.halfWidth, std::fabs(v.x));
    return &colliderMeshes.emplace(key(id), m).first->second;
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
    // The particles use the same vertex array with another layout and turn on attribute 3, so all
    // four are reset before the three needed here are set.
    for (GLuint k = 0; k < 4; ++k) glDisableVertexAttribArray(k);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, posCount, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    // Texture coordinates follow the position and the colour follows them: floats 3 and 5 for
    // world vertices, 2 and 4 for the 2D layer.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(posCount * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>((posCount + 2) * sizeof(float)));
  }
};

GlesRenderer::GlesRenderer() = default;
// Defined here because destroying the held Impl needs its full type, which only this source has.
GlesRenderer::~GlesRenderer() = default;

// Needs loadGles to have succeeded and the context to be current. Everything is built in a local
// Impl and handed to impl_ at the very end, so a failure leaves impl_ as it was and frees what had
// been made.
bool GlesRenderer::init(const Font& font, const MeshLibrary& meshes, std::string& error) {
  auto im = std::make_unique<Impl>();
  for (int k = 0; k < kMaterialCount; ++k)
    if (!Impl::linkMeshProgram(im->meshPrograms[k][1][1], k, true, true, error)) return false;
  im->puffProgram = linkProgram(kParticleVertexShader, kParticleFragmentShader, error);
  // Each link is tried only if the one before it worked, so error still describes the first
  // failure and one test of skyProgram covers all four.
  im->flatProgram = im->puffProgram ? linkProgram(kFlatVs, kFlatFs, error) : 0;
  im->fillProgram = im->flatProgram ? linkProgram(kFillVs, kFillFs, error) : 0;
  im->skyProgram = im->fillProgram ? linkProgram(kSkyVertexShader, kSkyFragmentShader, error) : 0;
  if (!im->skyProgram) return false;
  im->skyRight = glGetUniformLocation(im->skyProgram, "uRight");
  im->skyUp = glGetUniformLocation(im->skyProgram, "uUp");
  im->skyForward = glGetUniformLocation(im->skyProgram, "uForward");
  im->skyTan = glGetUniformLocation(im->skyProgram, "uTan");
  im->skySun = glGetUniformLocation(im->skyProgram, "uSun");
  im->skyHorizon = glGetUniformLocation(im->skyProgram, "uHorizon");
  im->skyZenith = glGetUniformLocation(im->skyProgram, "uZenith");
  im->skyDim = glGetUniformLocation(im->skyProgram, "uDim");
  for (int k = 0; k < meshes.size(); ++k) im->library.push_back(upload(meshes.at(k).vertices));
  // One triangle over the whole screen.
  const float sky[6] = {-1, -1, 3, -1, -1, 3};
  // The corners (-1,-1), (3,-1) and (-1,3) reach beyond the view, whose far corner (1,1) lies just
  // on the long edge, since x + y = 2 there.
  glGenVertexArrays(1, &im->skyVao);
  glGenBuffers(1, &im->skyVbo);
  glBindVertexArray(im->skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, im->skyVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);
  im->fillMatrix = glGetUniformLocation(im->fillProgram, "uMatrix");
  im->puffViewProj = glGetUniformLocation(im->puffProgram, "uViewProj");
  im->puffRight = glGetUniformLocation(im->puffProgram, "uRight");
  im->puffUp = glGetUniformLocation(im->puffProgram, "uUp");
  im->puffDim = glGetUniformLocation(im->puffProgram, "uDim");
  im->flatMatrix = glGetUniformLocation(im->flatProgram, "uMatrix");
  im->flatAtlas = glGetUniformLocation(im->flatProgram, "uAtlas");
  std::vector<float> v;
  for (int k = 0; k < kBuiltinMeshCount; ++k) {
    builtinMeshVertices(static_cast<BuiltinMesh>(k), v);
    im->builtin[k] = upload(v);
  }
  glGenTextures(1, &im->atlas);
  glBindTexture(GL_TEXTURE_2D, im->atlas);
  // Atlas rows are tightly packed single bytes. The default alignment of 4 would skip bytes after
  // each row whose width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasWidth, Font::kAtlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
               font.atlas().data());
  // There are no mipmaps, and GL's default minifying filter needs them; without this line the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &im->dynVao);
  glGenBuffers(1, &im->dynVbo);
  // GL keeps an error until it is read, so this one check covers the calls above, along with any
  // error left unread before init.
  if (glGetError() != GL_NO_ERROR) {
    error = "GL refused the renderer's resources";
    return false;
  }
  impl_ = std::move(im);
  return true;
}

// Requires a successful init, as impl_ is used unchecked. Most GL state is set explicitly on the
// way, because each stage leaves it changed for the next.
void GlesRenderer::draw(const FrameData& f) {
  Impl& im = *impl_;
  im.dropMeshesOfDeadColliders();
  // A lower quality draws the 3D view into a smaller target and stretches it over the screen;
  // the 2D layer is drawn on top at the screen's own resolution.
  bool scaled = false;
  int viewWidth = f.width, viewHeight = f.height;
  GLint screen = 0;
  if (f.hasCamera && f.quality.worldScale < 0.999f && f.width > 0 && f.height > 0) {
    // The screen's framebuffer need not be 0 on every platform, so the current binding is noted
    // before the smaller target replaces it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    const float k = std::max(f.quality.worldScale, 0.1f);
    // At scale 0.5 a 1280 by 720 screen gets a 640 by 360 view. The scale is held at 0.1 or more
    // and each side at one pixel or more; if the target can't be bound, the frame is drawn at full
    // size.
    viewWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.width) * k)));
    viewHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.height) * k)));
    std::string error;
    scaled = im.world.bind(viewWidth, viewHeight, error);
    if (!scaled) viewWidth = f.width, viewHeight = f.height;
  }
  glViewport(0, 0, viewWidth, viewHeight);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // glClear obeys the depth mask, so writing must be on before the clear or the old depths would
  // remain.
  glDepthMask(GL_TRUE);
  const float lit = 1.0f - f.worldDim;
  glClearColor(0.6f * lit, 0.68f * lit, 0.8f * lit, 1);  // a menu with no camera: light, under dark labels
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Taken from the screen's size, not the rounded size of the view, because the view is stretched
  // to the whole screen in the end.
  const float aspect = f.height > 0 ? static_cast<float>(f.width) / static_cast<float>(f.height) : 1.0f;
  const Mat4 viewProj =
      Mat4::perspective(f.fieldOfView, aspect, f.nearClip, 1500.0f) * Mat4::view(f.eye, f.cameraRotation);
  const Vector3 sun = Vector3{0.36f, -0.82f, 0.44f}.normalized();
  const bool meshes = f.hasCamera && !f.meshes.empty();
  float blobs[4 * FrameData::kMaxShadows] = {};
  // Each program takes the frame's uniforms when it is first used in the frame.
  bool ready[kMaterialCount][2][2] = {};
  GLuint current = 0;
  bool seeThrough = false;
  // Draws one shape, solid or see-through. A collider takes precedence over the mesh number;
  // numbers below kBuiltinMeshCount pick built-in meshes and the following ones the library, so
  // kBuiltinMeshCount + 2 is library mesh 2. An unknown number, dead collider or empty mesh draws
  // nothing.
  const auto drawMesh = [&](const MeshDraw& d) {
    const GpuMesh* m = nullptr;
    bool ownPattern = false;
    if (!d.collider.isNull()) {
      m = im.colliderMesh(d.collider);
    } else if (d.mesh >= 0 && d.mesh < kBuiltinMeshCount) {
      m = &im.builtin[d.mesh];
    } else if (d.mesh >= kBuiltinMeshCount && d.mesh - kBuiltinMeshCount < static_cast<int>(im.library.size())) {
      m = &im.library[static_cast<std::size_t>(d.mesh - kBuiltinMeshCount)];
      ownPattern = true;
    }
    if (!m || m->count == 0) return;
    const int material = d.material >= 0 && d.material < kMaterialCount ? d.material : kMatPlain;
    // Only the shadows that can fall on this shape, and the haze only where some of it is far
    // enough to show it: the shader pays for each at every pixel.
    Vector3 lo, hi;
    worldBox(d.model, m->lo, m->hi, lo, hi);
    const int shadows = shadowsOnto(f.shadows, lo, hi, blobs);
    const bool haze = showsHaze(lo, hi, f.eye);
    const Impl::MeshProgram& p = im.meshProgram(material, shadows > 0, haze);
    if (p.id != current) {
      glUseProgram(p.id);
      current = p.id;
    }
    // Uniforms stay with their program when another is used, so once per variant and frame is
    // enough, even across the solid and see-through passes.
    bool& set = ready[material][shadows > 0][haze];
    if (!set) {
      set = true;
      glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
      glUniform3f(p.sun, sun.x, sun.y, sun.z);
      glUniform3f(p.eye, f.eye.x, f.eye.y, f.eye.z);
      glUniform3fv(p.horizon, 1, kHorizon);
      glUniform3fv(p.zenith, 1, kZenith);
      glUniform1f(p.dim, f.worldDim);
    }
    if (p.shadowCount >= 0) {  // a program without shadows has no such uniform
      if (shadows > 0) glUniform4fv(p.shadows, shadows, blobs);
      // Sent even when it is 0: the full program may be standing in for a variant that failed to
      // link, and would otherwise keep the count of an earlier shape.
      glUniform1i(p.shadowCount, shadows);
    }
    glBindVertexArray(m->vao);
    float u[32];
    for (int k = 0; k < 16; ++k) u[k] = d.model.m[k];
    // The matrix is stored by columns, and the last row of a model matrix is always 0, 0, 0, 1, so
    // those four places carry the colour instead.
    u[3] = d.color.r, u[7] = d.color.g, u[11] = d.color.b, u[15] = d.color.a;
    // The normal matrix fills three vec4s from float 16. Their spare fourth places, 19, 23 and 27,
    // hold the material, the own-pattern flag and zero; scale and half width make up the eighth
    // vec4.
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) u[16 + col * 4 + row] = d.normal[col * 3 + row];
    u[19] = static_cast<float>(d.material);
    u[23] = ownPattern ? 1.0f : 0.0f;
    u[27] = 0;
    u[28] = d.scale.x, u[29] = d.scale.y, u[30] = d.scale.z, u[31] = d.collider.isNull() ? 0.0f : m->halfWidth;
    glUniform4fv(p.draw, 8, u);
    glDrawArrays(GL_TRIANGLES, 0, m->count);
  };
  // Solid meshes first; see-through ones (ghosts) after the sky, blended over what they cover.
  if (meshes) {
    for (const MeshDraw& d : f.meshes) {
      if (d.color.a < 1.0f) {
        seeThrough = true;
        continue;
      }
      drawMesh(d);
    }
  }

  if (f.hasCamera) {
    // The sky after the shapes, behind them: only the pixels they leave are shaded.
    glDepthMask(GL_FALSE);
    // The depth buffer was cleared to 1, and GL_LESS would refuse a sky drawn at exactly that
    // depth.
    glDepthFunc(GL_LEQUAL);
    glUseProgram(im.skyProgram);
    const Vector3 right = f.cameraRotation * Vector3::right(), up = f.cameraRotation * Vector3::up(),
                  fwd = f.cameraRotation * Vector3::forward();
    // The field of view is vertical and in degrees. For 60 degrees this is tan 30, about 0.577,
    // and on a 16:9 screen the horizontal value becomes about 1.026.
    const float tanY = sg::tan(f.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    glUniform3f(im.skyRight, right.x, right.y, right.z);
    glUniform3f(im.skyUp, up.x, up.y, up.z);
    glUniform3f(im.skyForward, fwd.x, fwd.y, fwd.z);
    glUniform2f(im.skyTan, tanY * aspect, tanY);
    glUniform3f(im.skySun, sun.x, sun.y, sun.z);
    glUniform3fv(im.skyHorizon, 1, kHorizon);
    glUniform3fv(im.skyZenith, 1, kZenith);
    glUniform1f(im.skyDim, f.worldDim);
    glBindVertexArray(im.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
  }
  if (seeThrough) {
    // Without this reset, a first ghost using the last solid shape's program would skip
    // glUseProgram and be drawn with the sky's.
    current = 0;  // the sky took the program
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5
    // = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so solid shapes hide ghosts, but ghosts leave no depth and don't cut
    // off each other or the particles. They blend in list order, with no sorting.
    glDepthMask(GL_FALSE);
    for (const MeshDraw& d : f.meshes)
      if (d.color.a < 1.0f) drawMesh(d);
  }

  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  if (f.hasCamera && !f.particles.empty()) {
    // The source is added as it is, so the particle shader's colour counts as already multiplied
    // by its alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    im.puffs.clear();
    for (const Billboard& b : f.particles) {
      // Two triangles a particle, so 10 particles make 60 vertices. All six share the centre and
      // differ only in the corner, which the shader gets together with the camera's right and up.
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners)
        im.puffs.push_back(PuffVertex{b.position.x, b.position.y, b.position.z, c[0], c[1], b.size,
                                      static_cast<float>(b.style), b.angle, b.color});
    }
    glUseProgram(im.puffProgram);
    glUniformMatrix4fv(im.puffViewProj, 1, GL_FALSE, viewProj.m);
    const Vector3 right = f.cameraRotation * Vector3::right(), up = f.cameraRotation * Vector3::up();
    glUniform3f(im.puffRight, right.x, right.y, right.z);
    glUniform3f(im.puffUp, up.x, up.y, up.z);
    glUniform1f(im.puffDim, f.worldDim);
    glBindVertexArray(im.dynVao);
    // stream also binds the buffer that the attribute pointers below will refer to, so it must
    // come before them.
    im.stream(im.puffs.data(), static_cast<GLsizeiptr>(im.puffs.size() * sizeof(PuffVertex)));
    const GLsizei stride = sizeof(PuffVertex);
    for (GLuint k = 0; k < 4; ++k) glEnableVertexAttribArray(k);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(im.puffs.size()));
  }
  // The particles changed the blending; text and the 2D layer need the unmultiplied form again.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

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
  if (scaled) {
    // Only the draw side moves to the screen, so the blit reads from the framebuffer still bound
    // for reading. World text is already in that picture, and the 2D layer must wait until after
    // it or be stretched too.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(screen));
    glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT,
                      f.quality.smoothStretch ? GL_LINEAR : GL_NEAREST);
    im.world.restore();
    glViewport(0, 0, f.width, f.height);
  }
  if (!f.ui.empty()) {
    const Mat4 ortho = Mat4::ortho(static_cast<float>(f.width), static_cast<float>(f.height));
    // glUniform writes to the program in use, which is still the glyph one here. Its matrix has to
    // be set before the switch to the fill program on the next line.
    glUniformMatrix4fv(im.flatMatrix, 1, GL_FALSE, ortho.m);
    glUseProgram(im.fillProgram);
    glUniformMatrix4fv(im.fillMatrix, 1, GL_FALSE, ortho.m);
    im.stream(f.ui.data(), static_cast<GLsizeiptr>(f.ui.size() * sizeof(UiVertex)));
    im.flatLayout(false);
    // Runs are ranges of vertices in the one streamed buffer and are drawn in order, with no depth
    // test, so later ones cover earlier ones. Opaque runs skip blending, which spares reading the
    // target.
    for (const UiRun& run : f.uiRuns) {
      if (run.opaque)
        glDisable(GL_BLEND);
      else
        glEnable(GL_BLEND);
      glUseProgram(run.glyphs ? im.flatProgram : im.fillProgram);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
  }
  glDepthMask(GL_TRUE);
  // Unbinding keeps vertex setup done elsewhere from altering this renderer's last used vertex
  // array.
  glBindVertexArray(0);
}

}  // namespace sg
