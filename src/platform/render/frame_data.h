#pragma once
// One frame as the renderer draws it, gathered from the loaded scenes without touching GL: the
// camera, shaded shapes, particle puffs, 3D labels and the 2D layer. The lists keep their
// capacity from frame to frame, so a running level draws without allocating.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/draw_quality.h"
#include "platform/render/mesh_library.h"
#include "platform/render/render_math.h"

namespace sg {

class SceneManager;
class Font;

enum BuiltinMesh : int { kMeshCube, kMeshCylinder, kMeshSphere, kMeshWheel, kBuiltinMeshCount };

// Unit shapes centred on the origin: a cube of side 1, a cylinder of diameter 1 and length 1
// along X, a sphere of diameter 1, and a wheel of the cylinder's size (a tyre on a rim with
// spokes, so that its turning shows). kMeshVertexFloats floats a vertex: position, normal,
// colour (r, g, b, gloss) and pattern coordinates (zero: the shader takes the shape's own).
void builtinMeshVertices(BuiltinMesh mesh, std::vector<float>& out);
// A collider's triangles with one normal per face, in the same layout.
void triangleMeshVertices(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                          std::vector<float>& out);

// Surface patterns the mesh shader draws (Renderer::material).
enum Material : int {
  kMatPlain,
  kMatAsphalt,
  kMatRamp,
  kMatChecker,
  kMatGrass,
  kMatSand,
  kMatStripes,
  kMatGold,
  kMatGlow,
  kMatVehicle,
  kMaterialCount
};
// The material of a name, kMatPlain for an empty or unknown one.
Material materialNamed(std::string_view name);

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
};

struct MeshDraw {
  // A built-in shape, or kBuiltinMeshCount + the index of a library mesh; used when `collider`
  // is null.
  int mesh = kMeshCube;
  ObjectId collider;  // a mesh collider's own triangles
  Mat4 model;
  float normal[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column-major 3x3
  Rgba color;
  Vector3 scale = Vector3::one();  // the shape's size, for its surface pattern in metres
  int material = kMatPlain;
};

enum ParticleStyle : int { kPuff, kFlame, kSmoke, kSparkle, kConfetti };

struct Billboard {
  Vector3 position;
  float size = 1;
  Rgba color;
  int style = kPuff;
  float angle = 0;  // radians, turned in the view
};

// A soft round shadow laid on the surfaces below a point.
struct ShadowBlob {
  Vector3 position;
  float radius = 1;
};

// The shapes and colours that renderers name: texture colours (assets/textures.json) and the
// meshes of assets/meshes.
struct Looks {
  std::map<std::string, Vector3, std::less<>> textures;
  MeshLibrary meshes;
};

struct UiVertex {
  float x, y, u, v;
  Rgba color;
};

struct WorldVertex {
  float x, y, z, u, v;
  Rgba color;
};

// A stretch of the 2D layer drawn in one call: plain fills, or glyphs from the atlas. Opaque
// fills need no blending, which a software rasteriser pays for at every pixel.
struct UiRun {
  std::size_t first = 0, count = 0;
  bool glyphs = false;
  bool opaque = false;
};

struct FrameData {
  int width = 0, height = 0;
  DrawQuality quality;
  // How much of the 3D view's light the dialogs over it take away (0: none). Their dim is folded
  // into the colours beneath rather than laid over the whole screen, which a software rasteriser
  // pays for at every pixel.
  float worldDim = 0;
  bool hasCamera = false;
  Vector3 eye;
  Quaternion cameraRotation;
  float fieldOfView = 60, nearClip = 0.3f;
  std::vector<MeshDraw> meshes;
  std::vector<Billboard> particles;
  std::vector<ShadowBlob> shadows;  // at most kMaxShadows, the nearest to the camera
  static constexpr std::size_t kMaxShadows = 8;
  std::vector<WorldVertex> worldText;
  // The 2D layer in drawing order, in runs. Fills and glyphs are gathered into as few runs as
  // keep every overlap in order: a fill moves before earlier glyphs only when it covers none.
  std::vector<UiVertex> ui;
  std::vector<UiRun> uiRuns;
  // The builder's own working lists, kept here for their capacity.
  std::vector<UiVertex> uiSolidsScratch, uiGlyphsScratch;
  std::vector<MeshDraw> groundScratch;  // the ground's shapes, drawn after the others

  void clear() {
    uiRuns.clear();
    worldDim = 0;
    hasCamera = false;
    meshes.clear();
    groundScratch.clear();
    particles.clear();
    shadows.clear();
    worldText.clear();
    ui.clear();
  }
};

// The blobs of `blobs` that can darken a shape lying in the world box lo..hi, as the mesh
// shader lays them (on surfaces up to 14 m below a blob, over a patch that widens with the
// drop), each once, packed x, y, z, radius into `out` (room for FrameData::kMaxShadows); their
// count. A shape that no shadow reaches then pays nothing for the shadows at its pixels.
int shadowsOnto(const std::vector<ShadowBlob>& blobs, const Vector3& lo, const Vector3& hi, float* out);
// The world box of the local box lo..hi under `model`.
void worldBox(const Mat4& model, const Vector3& lo, const Vector3& hi, Vector3& worldLo, Vector3& worldHi);

// The colour each texture name gives a renderer (assets/textures.json).
using TextureColors = std::map<std::string, Vector3, std::less<>>;

// Fills `out` with what the loaded scenes show on a screen of width x height pixels at game
// time `seconds` (the particles' motion, spins, shakes and flashes), in `quality`.
void buildFrame(SceneManager& scenes, const Font& font, const Looks& looks, int width, int height, float seconds,
                FrameData& out, const DrawQuality& quality = {});

}  // namespace sg
