#include "platform/render/frame_data.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/joystick/joystick.h"
#include "platform/math/float_functions.h"
#include "platform/physics/physics_components.h"
#include "platform/render/font.h"
#include "platform/scene3d/components.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace sg {

// ---- built-in shapes ------------------------------------------------------------------------

namespace {

struct Paint {
  float r = 1, g = 1, b = 1, gloss = 0;
};

void push(std::vector<float>& out, const Vector3& p, const Vector3& n, const Paint& c = {}) {
  out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.gloss, 0.0f, 0.0f, 0.0f});
}

void cube(std::vector<float>& out) {
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    // Two axes across the face.
    const Vector3 a = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    const Vector3 b{n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
    const Vector3 c = n * 0.5f;
    const Vector3 q[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f,
                          c - a * 0.5f + b * 0.5f};
    for (int k : {0, 1, 2, 0, 2, 3}) push(out, q[k], n);
  }
}

// A ring of `sides` between radii r0 and r1 (a disc when r0 is 0) facing along +X or -X at x.
void ring(std::vector<float>& out, float x, float r0, float r1, int sides, bool plus, const Paint& c) {
  constexpr float kTau = 6.28318530718f;
  const Vector3 n{plus ? 1.0f : -1.0f, 0, 0};
  for (int k = 0; k < sides; ++k) {
    const float a0 = kTau * k / sides, a1 = kTau * (k + 1) / sides;
    const Vector3 i0{x, sg::cos(a0) * r0, sg::sin(a0) * r0}, i1{x, sg::cos(a1) * r0, sg::sin(a1) * r0};
    const Vector3 o0{x, sg::cos(a0) * r1, sg::sin(a0) * r1}, o1{x, sg::cos(a1) * r1, sg::sin(a1) * r1};
    if (plus) {
      push(out, i0, n, c), push(out, o0, n, c), push(out, o1, n, c);
      if (r0 > 0) push(out, i0, n, c), push(out, o1, n, c), push(out, i1, n, c);
    } else {
      push(out, i0, n, c), push(out, o1, n, c), push(out, o0, n, c);
      if (r0 > 0) push(out, i0, n, c), push(out, i1, n, c), push(out, o1, n, c);
    }
  }
}

// The side of a cylinder of radius r from x0 to x1 along X, facing out (or in).
void tube(std::vector<float>& out, float x0, float x1, float r, int sides, const Paint& c, bool inward = false) {
  constexpr float kTau = 6.28318530718f;
  for (int k = 0; k < sides; ++k) {
    const float a0 = kTau * k / sides, a1 = kTau * (k + 1) / sides;
    Vector3 n0{0, sg::cos(a0), sg::sin(a0)}, n1{0, sg::cos(a1), sg::sin(a1)};
    const Vector3 l0 = n0 * r + Vector3{x0, 0, 0}, r0 = n0 * r + Vector3{x1, 0, 0};
    const Vector3 l1 = n1 * r + Vector3{x0, 0, 0}, r1 = n1 * r + Vector3{x1, 0, 0};
    if (inward) {
      n0 = n0 * -1.0f, n1 = n1 * -1.0f;
      push(out, l0, n0, c), push(out, r1, n1, c), push(out, r0, n0, c);
      push(out, l0, n0, c), push(out, l1, n1, c), push(out, r1, n1, c);
    } else {
      push(out, l0, n0, c), push(out, r0, n0, c), push(out, r1, n1, c);
      push(out, l0, n0, c), push(out, r1, n1, c), push(out, l1, n1, c);
    }
  }
}

void cylinder(std::vector<float>& out) {
  constexpr int kSides = 20;
  tube(out, -0.5f, 0.5f, 0.5f, kSides, {});
  ring(out, -0.5f, 0, 0.5f, kSides, false, {});
  ring(out, 0.5f, 0, 0.5f, kSides, true, {});
}

// A tyre with a tread on a rim of five spokes: its turning shows.
void wheel(std::vector<float>& out) {
  constexpr int kSides = 18;
  const Paint rubber{0.09f, 0.09f, 0.1f, 0.05f}, rim{0.78f, 0.78f, 0.8f, 0.7f}, hub{0.35f, 0.35f, 0.38f, 0.4f};
  tube(out, -0.5f, 0.5f, 0.5f, kSides, rubber);
  for (float side : {-1.0f, 1.0f}) {
    const bool plus = side > 0;
    ring(out, 0.5f * side, 0.36f, 0.5f, kSides, plus, rubber);      // sidewall
    ring(out, 0.42f * side, 0.3f, 0.36f, kSides, plus, rim);        // rim lip, set in
    ring(out, 0.3f * side, 0.0f, 0.3f, kSides, plus, hub);          // the dish behind the spokes
    tube(out, 0.3f * side, 0.5f * side, 0.36f, kSides, rim, true);  // inside of the rim
    ring(out, 0.44f * side, 0.0f, 0.08f, 8, plus, rim);             // hub cap
    // Five spokes standing out of the dish.
    constexpr float kTau = 6.28318530718f;
    for (int k = 0; k < 5; ++k) {
      const float a = kTau * k / 5;
      const Vector3 along{0, sg::cos(a), sg::sin(a)}, across{0, -sg::sin(a), sg::cos(a)};
      const float x0 = 0.3f * side, x1 = 0.42f * side;
      const Vector3 q[4] = {along * 0.06f - across * 0.05f, along * 0.31f - across * 0.04f,
                            along * 0.31f + across * 0.04f, along * 0.06f + across * 0.05f};
      const Vector3 n{side, 0, 0};
      Vector3 f[4];
      for (int i = 0; i < 4; ++i) f[i] = q[i] + Vector3{x1, 0, 0};
      if (plus)
        for (int i : {0, 1, 2, 0, 2, 3}) push(out, f[i], n, rim);
      else
        for (int i : {0, 2, 1, 0, 3, 2}) push(out, f[i], n, rim);
      // The spoke's sides, from the dish up to its face.
      for (int i = 0; i < 4; ++i) {
        const Vector3 a0 = q[i] + Vector3{x0, 0, 0}, a1 = q[(i + 1) % 4] + Vector3{x0, 0, 0};
        const Vector3 b0 = q[i] + Vector3{x1, 0, 0}, b1 = q[(i + 1) % 4] + Vector3{x1, 0, 0};
        const Vector3 e = q[(i + 1) % 4] - q[i];
        Vector3 sn = Vector3{0, e.z, -e.y}.normalized();
        if (!plus) sn = sn * -1.0f;
        if (plus)
          push(out, a0, sn, rim), push(out, b1, sn, rim), push(out, b0, sn, rim), push(out, a0, sn, rim),
              push(out, a1, sn, rim), push(out, b1, sn, rim);
        else
          push(out, a0, sn, rim), push(out, b0, sn, rim), push(out, b1, sn, rim), push(out, a0, sn, rim),
              push(out, b1, sn, rim), push(out, a1, sn, rim);
      }
    }
  }
}

void sphere(std::vector<float>& out) {
  constexpr int kRings = 10, kSegments = 16;
  constexpr float kPi = 3.14159265359f;
  auto at = [](int ring, int seg) {
    const float t = kPi * ring / kRings, p = 2 * kPi * seg / kSegments;
    return Vector3{sg::sin(t) * sg::cos(p), sg::cos(t), sg::sin(t) * sg::sin(p)};
  };
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      const Vector3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      for (const Vector3& v : {a, b, c, a, c, d}) push(out, v * 0.5f, v);
    }
}

}  // namespace

void builtinMeshVertices(BuiltinMesh mesh, std::vector<float>& out) {
  out.clear();
  if (mesh == kMeshCube) cube(out);
  if (mesh == kMeshCylinder) cylinder(out);
  if (mesh == kMeshSphere) sphere(out);
  if (mesh == kMeshWheel) wheel(out);
}

void triangleMeshVertices(const std::vector<Vector3>& v, const std::vector<int>& tris, std::vector<float>& out) {
  out.clear();
  const int n = static_cast<int>(v.size());
  for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
    const int i = tris[k], j = tris[k + 1], l = tris[k + 2];
    if (i < 0 || j < 0 || l < 0 || i >= n || j >= n || l >= n) continue;  // a bad index draws nothing
    const Vector3 e1 = v[j] - v[i], e2 = v[l] - v[i];
    Vector3 nrm{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const float len = nrm.magnitude();
    nrm = len > 0 ? nrm / len : Vector3::up();
    push(out, v[i], nrm), push(out, v[j], nrm), push(out, v[l], nrm);
  }
}

Material materialNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Material> kNames[] = {
      {"asphalt", kMatAsphalt}, {"ramp", kMatRamp}, {"checker", kMatChecker},
      {"grass", kMatGrass},     {"sand", kMatSand}, {"stripes", kMatStripes},
      {"gold", kMatGold},       {"glow", kMatGlow}, {"vehicle", kMatVehicle}};
  for (const auto& [n, m] : kNames)
    if (n == name) return m;
  return kMatPlain;
}

int shadowsOnto(const std::vector<ShadowBlob>& blobs, const Vector3& lo, const Vector3& hi, float* out) {
  // The shader's reach below a blob and how much its patch widens at that depth.
  constexpr float kReach = 14.0f, kAbove = 0.03f, kWiden = 1.0f + kReach * 0.06f;
  int n = 0;
  for (const ShadowBlob& b : blobs) {
    if (n == static_cast<int>(FrameData::kMaxShadows)) break;
    const Vector3& c = b.position;
    if (lo.y > c.y + kAbove || hi.y < c.y - kReach) continue;
    const float dx = std::max({lo.x - c.x, 0.0f, c.x - hi.x}), dz = std::max({lo.z - c.z, 0.0f, c.z - hi.z});
    const float reach = b.radius * kWiden;
    if (dx * dx + dz * dz >= reach * reach) continue;
    bool again = false;  // hidden vehicles parked on one spot cast one shadow
    for (int k = 0; k < n && !again; ++k)
      again = out[4 * k] == c.x && out[4 * k + 1] == c.y && out[4 * k + 2] == c.z && out[4 * k + 3] == b.radius;
    if (again) continue;
    out[4 * n] = c.x, out[4 * n + 1] = c.y, out[4 * n + 2] = c.z, out[4 * n + 3] = b.radius;
    ++n;
  }
  return n;
}

void worldBox(const Mat4& model, const Vector3& lo, const Vector3& hi, Vector3& worldLo, Vector3& worldHi) {
  const float mid[3] = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  const float half[3] = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
  float c[3], e[3];
  for (int r = 0; r < 3; ++r) {
    c[r] = model.at(r, 3), e[r] = 0;
    for (int k = 0; k < 3; ++k) {
      c[r] += model.at(r, k) * mid[k];
      e[r] += std::fabs(model.at(r, k)) * half[k];
    }
  }
  worldLo = Vector3{c[0] - e[0], c[1] - e[1], c[2] - e[2]};
  worldHi = Vector3{c[0] + e[0], c[1] + e[1], c[2] + e[2]};
}

// ---- the frame ------------------------------------------------------------------------------

namespace {

constexpr Rgba kPlainGrey{0.62f, 0.62f, 0.65f, 1.0f};

Rgba rgb(const Vector3& c, float a = 1.0f) { return Rgba{c.x, c.y, c.z, a}; }
Rgba darker(Rgba c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a}; }

// A built-in shape, a library mesh (after the built-ins), or -1 for a name neither knows.
int meshNamed(const std::string& name, const MeshLibrary& library) {
  if (name == "Cube") return kMeshCube;
  if (name == "Cylinder") return kMeshCylinder;
  if (name == "Sphere") return kMeshSphere;
  if (name == "Wheel") return kMeshWheel;
  if (name.empty()) return -1;
  const int k = library.find(name);
  return k < 0 ? -1 : kBuiltinMeshCount + k;
}

// Cheap repeatable noise in -1..1 for the particle puffs.
float noise(uint32_t n) {
  n = (n << 13) ^ n;
  n = n * (n * n * 15731u + 789221u) + 1376312589u;
  return 1.0f - static_cast<float>(n & 0x7fffffffu) / 1073741824.0f;
}

// Whether an object or anything under it carries layout data (a rectangle or a dialog).
bool laidOut(const GameObject& o) {
  if (o.getComponent<RectTransform>() || o.getComponent<Dialog>()) return true;
  for (const auto& c : o.children())
    if (laidOut(*c)) return true;
  return false;
}

class Builder {
 public:
  Builder(SceneManager& scenes, const Font& font, const Looks& looks, float seconds, FrameData& out)
      : scenes_(scenes), font_(font), looks_(looks), seconds_(seconds), out_(out) {}

  void world() {
    if (Scene* s = scenes_.activeScene()) walk(s->roots());
    walk(scenes_.persistentScene().roots());
    // A scene whose camera is not tagged as the main one is still seen through it.
    if (!out_.hasCamera && fallback_) useCamera(*fallback_);
    nearestShadows();
    // The ground last: the road, the vehicles and the props in front of it hide most of it, and
    // what is hidden by shapes drawn before is never shaded.
    out_.meshes.insert(out_.meshes.end(), out_.groundScratch.begin(), out_.groundScratch.end());
  }

  void ui() {
    const UiLayout layout(out_.width, out_.height, out_.hasCamera);
    scale_ = uiScale(out_.width, out_.height);
    viewEffects();
    bool screenShown = false;
    layout.visit(
        scenes_, [this](GameObject& o, const ScreenRect& r) { widget(o, r); },
        [&](GameObject& root) {
          // Without layout data, a panel of buttons over another one (a popup over its menu)
          // dims what lies beneath; laid-out popups are dialogs that dim by themselves.
          if (!holdsButton(root)) return;
          if (screenShown && !laidOut(root)) dimBeneath(kDim.a);
          screenShown = true;
        });
    flush();
  }

 private:
  void walk(const std::vector<std::unique_ptr<GameObject>>& list) {
    for (const auto& o : list) {
      if (!o->activeInHierarchy()) continue;
      object(*o);
      walk(o->children());
    }
  }

  void shape(int mesh, ObjectId collider, const Vector3& p, const Quaternion& q, const Vector3& s, Rgba c,
             int material = kMatPlain) {
    MeshDraw& d = (material == kMatGrass || material == kMatSand ? out_.groundScratch : out_.meshes).emplace_back();
    d.mesh = mesh;
    d.scale = s;
    d.material = material;
    d.collider = collider;
    d.model = Mat4::pose(p, q, s);
    // Normals go through the rotation and the inverse scale.
    const Mat4 r = Mat4::pose(Vector3::zero(), q, Vector3::one());
    const float inv[3] = {s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0};
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) d.normal[col * 3 + row] = r.at(row, col) * inv[col];
    d.color = c;
  }

  void colliders(const GameObject& o, const Vector3& p, const Quaternion& q, const Rgba* color,
                 int material = kMatPlain) {
    for (const auto& comp : o.components()) {
      auto* col = dynamic_cast<Collider*>(comp.get());
      if (!col || !col->isActiveAndEnabled() || col->isDestroyed()) continue;
      if (!color && col->isTrigger()) continue;  // sensors are invisible unless a renderer shows them
      const Rgba c = color ? *color : kPlainGrey;
      const Vector3 at = p + q * col->center();
      if (auto* box = dynamic_cast<BoxCollider*>(col)) {
        shape(kMeshCube, {}, at, q, box->size(), c, material);
      } else if (auto* sph = dynamic_cast<SphereCollider*>(col)) {
        const float d = sph->radius() * 2;
        shape(kMeshSphere, {}, at, q, {d, d, d}, c, material);
      } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
        const float d = cap->radius() * 2;
        shape(kMeshSphere, {}, at, q, {d, std::max(cap->height(), d), d}, c, material);
      } else if (auto* mesh = dynamic_cast<MeshCollider*>(col)) {
        shape(kMeshCube, mesh->id(), at, q, Vector3::one(), c, material);
      }
    }
  }

  void object(GameObject& o) {
    const Renderer* renderer = nullptr;
    const WheelCollider* wheelHere = nullptr;
    bool hasCollider = false;
    for (const auto& comp : o.components()) {
      Component* c = comp.get();
      if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      if (auto* r = dynamic_cast<Renderer*>(c)) {
        if (!renderer) renderer = r;
      } else if (dynamic_cast<Collider*>(c)) {
        hasCollider = true;
      } else if (auto* cam = dynamic_cast<Camera*>(c)) {
        if (!out_.hasCamera && o.compareTag("MainCamera")) useCamera(*cam);
        if (!fallback_) fallback_ = cam;
      } else if (auto* wheel = dynamic_cast<WheelCollider*>(c)) {
        if (!wheelHere) wheelHere = wheel;
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
        if (ps->isPlaying() && ps->emissionEnabled) particles(o, *ps);
      } else if (auto* tm = dynamic_cast<TextMesh*>(c)) {
        label3d(o, *tm);
      }
    }
    if (wheelHere) {
      // A wheel at its simulated pose, turned by its spin and steer; a renderer dresses its rim.
      if (renderer && !renderer->visible) return;
      Vector3 p;
      Quaternion q;
      wheelHere->getWorldPose(p, q);
      const float d = wheelHere->radius() * 2;
      const int m = renderer ? meshNamed(renderer->mesh, looks_.meshes) : -1;
      shape(m >= 0 ? m : kMeshWheel, {}, p, q, {0.32f, d, d}, renderer ? rgb(renderer->color) : Rgba{},
            renderer ? materialNamed(renderer->material) : kMatVehicle);
      return;
    }
    if (!renderer && !hasCollider) return;
    Vector3 p;
    Quaternion q;
    o.transform().worldPose(p, q);
    if (!renderer) {
      colliders(o, p, q, nullptr);
      return;
    }
    if (renderer->shadow > 0.0f && out_.shadows.size() < kShadowCandidates)
      out_.shadows.push_back(ShadowBlob{p, renderer->shadow * 0.5f});
    if (!renderer->visible) return;
    Rgba color = rgb(renderer->color, std::clamp(renderer->alpha, 0.0f, 1.0f));
    if (auto t = looks_.textures.find(renderer->mainTexture); t != looks_.textures.end())
      color = Rgba{color.r * t->second.x, color.g * t->second.y, color.b * t->second.z, color.a};
    if (renderer->mesh == "Car") {
      car(p, q, o.transform().localScale(), color);
      return;
    }
    if (renderer->spin != 0.0f) {
      const float turn = std::fmod(renderer->spin * seconds_, 360.0f);
      q = q * Quaternion::fromEuler(0.0f, turn, 0.0f);
    }
    const int m = meshNamed(renderer->mesh, looks_.meshes);
    int material = materialNamed(renderer->material);
    // A library mesh carries its own colours.
    if (material == kMatPlain && m >= kBuiltinMeshCount) material = kMatVehicle;
    // A renderer with neither a shape nor colliders (a display model) shows as a box of its scale.
    if (m >= 0 || !hasCollider)
      shape(m >= 0 ? m : kMeshCube, {}, p, q, o.transform().localScale(), color, material);
    else
      colliders(o, p, q, &color, material);
  }

  // The blob shadows nearest the camera, as many as the shader takes.
  void nearestShadows() {
    auto& list = out_.shadows;
    if (list.size() <= FrameData::kMaxShadows) return;
    const Vector3 eye = out_.eye;
    std::partial_sort(list.begin(), list.begin() + FrameData::kMaxShadows, list.end(),
                      [&](const ShadowBlob& a, const ShadowBlob& b) {
                        return (a.position - eye).sqrMagnitude() < (b.position - eye).sqrMagnitude();
                      });
    list.resize(FrameData::kMaxShadows);
  }

  // A display car of 1.8 x 1.2 x 4 m at scale 1, standing on its wheels: body in the
  // renderer's colour, dark cabin and tyres.
  void car(const Vector3& p, const Quaternion& q, const Vector3& s, Rgba body) {
    auto part = [&](int mesh, Vector3 at, Vector3 size, Rgba c) {
      shape(mesh, {}, p + q * Vector3{at.x * s.x, at.y * s.y, at.z * s.z}, q,
            {size.x * s.x, size.y * s.y, size.z * s.z}, c);
    };
    part(kMeshCube, {0, 0.55f, 0}, {1.7f, 0.55f, 4.0f}, body);
    part(kMeshCube, {0, 1.0f, -0.3f}, {1.4f, 0.45f, 2.0f}, Rgba{0.16f, 0.2f, 0.28f, body.a});
    const Rgba tyre{1, 1, 1, body.a};  // the wheel mesh carries its own colours
    for (float x : {-0.85f, 0.85f})
      for (float z : {-1.3f, 1.3f}) part(kMeshWheel, {x, 0.36f, z}, {0.32f, 0.72f, 0.72f}, tyre);
  }

  void useCamera(const Camera& cam) {
    out_.hasCamera = true;
    cam.transform().worldPose(out_.eye, out_.cameraRotation);
    out_.fieldOfView = cam.fieldOfView;
    out_.nearClip = cam.nearClip > 0.01f ? cam.nearClip : 0.01f;
    const auto* fx = cam.gameObject().getComponent<ViewEffects>();
    view_ = fx && fx->isActiveAndEnabled() ? fx : nullptr;
    if (!view_) return;
    // A shake moves the eye, not the camera, dying away over its time.
    const float t = seconds_ - view_->shakenAt;
    if (t >= 0.0f && t < view_->shakeTime && view_->shakeTime > 0.0f) {
      const float k = (1.0f - t / view_->shakeTime) * (1.0f - t / view_->shakeTime) * view_->shakeStrength;
      const Vector3 right = out_.cameraRotation * Vector3::right(), up = out_.cameraRotation * Vector3::up();
      out_.eye = out_.eye + right * (sg::sin(t * 71.0f) * k) + up * (sg::sin(t * 53.0f + 1.3f) * k * 0.7f);
      out_.cameraRotation = out_.cameraRotation * Quaternion::fromEuler(0.0f, 0.0f, sg::sin(t * 37.0f) * k * 4.0f);
    }
  }

  // The view's flash and speed lines, under the widgets.
  void viewEffects() {
    if (!view_ || !out_.hasCamera) return;
    const float w = static_cast<float>(out_.width), h = static_cast<float>(out_.height);
    const float lines = std::clamp(view_->speedLines, 0.0f, 1.0f);
    if (lines > 0.0f) {
      constexpr int kLines = 28;
      const float cx = w * 0.5f, cy = h * 0.5f, reach = std::sqrt(cx * cx + cy * cy);
      for (int k = 0; k < kLines; ++k) {
        const uint32_t n = static_cast<uint32_t>(k) * 7919u;
        const float a = 6.2831853f * (static_cast<float>(k) + 0.5f * noise(n)) / kLines;
        const float run = std::fmod(seconds_ * (2.2f + noise(n + 1)) + static_cast<float>(k) * 0.37f, 1.0f);
        const float r0 = reach * (0.55f + 0.3f * run), r1 = r0 + reach * (0.18f + 0.1f * noise(n + 2));
        const float sn = sg::sin(a), cs = sg::cos(a), half = 1.5f * scale_ + 1.0f;
        turnedQuad(cx + r0, cy - half, cx + r1, cy + half, Rgba{1, 1, 1, 0.32f * lines * (1.0f - run * 0.5f)}, cx, cy,
                   sn, cs);
      }
    }
    const float t = seconds_ - view_->flashedAt;
    if (t >= 0.0f && t < view_->flashTime && view_->flashTime > 0.0f)
      quad(0, 0, w, h, rgb(view_->flashColor, view_->flashAlpha * (1.0f - t / view_->flashTime)));
  }

  static int styleOf(const std::string& name) {
    if (name == "flame") return kFlame;
    if (name == "smoke") return kSmoke;
    if (name == "sparkle") return kSparkle;
    if (name == "confetti") return kConfetti;
    return kPuff;
  }

  // The same effect scatters the same way in every run: its seed comes from its name and its
  // parent's, not from what the program happened to create before it.
  static uint32_t seedOf(const GameObject& o) {
    uint32_t h = 2166136261u;
    for (const GameObject* g = &o; g != nullptr; g = g == &o ? g->parent() : nullptr)
      for (const unsigned char c : g->name()) h = (h ^ c) * 16777619u;
    return h & 0xffffu;
  }

  // Each particle's age runs 0..1 over its life: looping, or once from the last play.
  void particles(GameObject& o, const ParticleSystem& ps) {
    const int count = std::clamp(ps.count, 0, 256);
    const float life = ps.lifetime > 0.01f ? ps.lifetime : 0.01f;
    const int style = styleOf(ps.style);
    Vector3 p;
    Quaternion q;
    o.transform().worldPose(p, q);
    const Vector3 travel = q * ps.direction;
    const uint32_t seed = seedOf(o);
    const float since = seconds_ - ps.playedAt();
    for (int k = 0; k < count; ++k) {
      const float offset = static_cast<float>(k) / static_cast<float>(std::max(count, 1));
      float age;
      if (ps.loop) {
        age = seconds_ / life + offset;
        age -= std::floor(age);
      } else {
        // A burst: every particle leaves at once (within a tenth of its life).
        age = since / life - offset * 0.1f;
        if (age < 0.0f || age >= 1.0f) continue;
      }
      const uint32_t n = seed + static_cast<uint32_t>(k) * 131u;
      const Vector3 rnd{noise(n), noise(n + 1), noise(n + 2)};
      Billboard& b = out_.particles.emplace_back();
      b.style = style;
      switch (style) {
        case kFlame: {
          // Tongues rising from a patch, narrowing as they go, from yellow to a dark red.
          const Vector3 base{rnd.x * ps.spread, 0.0f, rnd.z * ps.spread};
          b.position = p + q * (base * (1.0f - 0.6f * age)) + travel * age;
          b.size = ps.size * (1.1f - 0.7f * age) * (0.8f + 0.3f * noise(n + 3));
          const float hot = 1.0f - age;
          b.color = Rgba{std::min(1.0f, ps.color.x + 0.3f * hot), ps.color.y * (0.35f + 0.9f * hot),
                         ps.color.z * hot * hot, 0.7f * (1.0f - age * age)};
          break;
        }
        case kSparkle:
        case kConfetti: {
          // Out from the centre, falling as they slow.
          const Vector3 out = Vector3{rnd.x, rnd.y * 0.5f + 0.7f, rnd.z}.normalized();
          const float go = 1.0f - (1.0f - age) * (1.0f - age);
          b.position = p + out * (ps.spread * go) + travel * age + Vector3{0, -2.5f * age * age, 0};
          b.size = ps.size * (style == kSparkle ? (1.0f - 0.7f * age) : 1.0f);
          b.angle = (style == kConfetti ? 9.0f : 2.0f) * age + noise(n + 4) * 3.0f;
          if (style == kConfetti) {
            static constexpr Rgba kPaper[5] = {
                {1, 0.25f, 0.3f, 1}, {1, 0.85f, 0.2f, 1}, {0.25f, 0.7f, 1, 1}, {0.4f, 0.9f, 0.4f, 1}, {1, 1, 1, 1}};
            b.color = kPaper[n % 5];
            b.color.a = age > 0.8f ? (1.0f - age) * 5.0f : 1.0f;
          } else {
            b.color = rgb(ps.color, 1.0f - age);
          }
          break;
        }
        default: {
          // Puffs and smoke drift along their direction and spread out, growing as they fade.
          const Vector3 drift{rnd.x, rnd.y * 0.5f + 0.6f, rnd.z};
          b.position = p + travel * age + drift * (age * ps.spread);
          b.size = ps.size * (0.5f + age) * (style == kSmoke ? 1.6f : 1.0f);
          b.color = rgb(ps.color, (style == kSmoke ? 0.5f : 0.85f) * (1.0f - age));
          break;
        }
      }
    }
  }

  void label3d(GameObject& o, const TextMesh& tm) {
    if (tm.text.empty()) return;
    Vector3 p;
    Quaternion q;
    o.transform().worldPose(p, q);
    const float px = tm.characterSize * TextMesh::kLineHeight;
    const float x = -font_.width(tm.text, px) * 0.5f;
    const Rgba c = rgb(tm.color);
    const float base = -(font_.ascent(px) + font_.descent(px)) * 0.5f;
    font_.layout(tm.text, px, x, base, [&](const GlyphQuad& g) {
      const Vector3 corners[4] = {p + q * Vector3{g.x0, g.y0, 0}, p + q * Vector3{g.x1, g.y0, 0},
                                  p + q * Vector3{g.x1, g.y1, 0}, p + q * Vector3{g.x0, g.y1, 0}};
      const float uv[4][2] = {{g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}, {g.u0, g.v1}};
      for (int k : {0, 1, 2, 0, 2, 3})
        out_.worldText.push_back(WorldVertex{corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1], c});
    });
  }

  // ---- 2D layer ----

  void quad(float x0, float y0, float x1, float y1, Rgba c) { turnedQuad(x0, y0, x1, y1, c, 0, 0, 0, 1); }

  // A see-through black over the whole screen, as the colours beneath it darkened by `alpha`:
  // the same picture without a layer of blending at every pixel.
  void dimBeneath(float alpha) {
    const float k = 1.0f - std::clamp(alpha, 0.0f, 1.0f);
    for (auto* list : {&out_.ui, &solids_, &glyphs_})
      for (UiVertex& v : *list) v.color.r *= k, v.color.g *= k, v.color.b *= k;
    for (WorldVertex& v : out_.worldText) v.color.r *= k, v.color.g *= k, v.color.b *= k;
    out_.worldDim = 1.0f - (1.0f - out_.worldDim) * k;
  }

  // Fill triangles, kept after any waiting glyph they cover.
  void solids(const UiVertex* v, int n) {
    ScreenRect box = kNoBox;
    for (int k = 0; k < n; ++k)
      box = ScreenRect{std::min(box.x0, v[k].x), std::min(box.y0, v[k].y), std::max(box.x1, v[k].x),
                       std::max(box.y1, v[k].y)};
    if (overlaps(box, glyphBox_)) flush();
    solids_.insert(solids_.end(), v, v + n);
  }

  // A fill turned by the angle whose cosine and sine are given, about the point px, py.
  void turnedQuad(float x0, float y0, float x1, float y1, Rgba c, float px, float py, float sn, float cs) {
    const float u = Font::kSolidUv, v = Font::kSolidUv;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    UiVertex q[6];
    int n = 0;
    for (int k : {0, 1, 2, 0, 2, 3}) {
      const float dx = xs[k] - px, dy = ys[k] - py;
      q[n++] = UiVertex{px + dx * cs - dy * sn, py + dx * sn + dy * cs, u, v, c};
    }
    solids(q, 6);
  }

  // A rectangle with rounded corners of `radius` pixels: a cross of three fills and a fan at
  // each corner.
  void roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    radius = std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    if (radius < 1.0f) {
      quad(x0, y0, x1, y1, c);
      return;
    }
    quad(x0 + radius, y0, x1 - radius, y1, c);
    quad(x0, y0 + radius, x0 + radius, y1 - radius, c);
    quad(x1 - radius, y0 + radius, x1, y1 - radius, c);
    constexpr int kSteps = 6;
    constexpr float kQuarter = 1.57079633f;
    const float cx[4] = {x1 - radius, x0 + radius, x0 + radius, x1 - radius};
    const float cy[4] = {y1 - radius, y1 - radius, y0 + radius, y0 + radius};
    UiVertex fan[kSteps * 3];
    for (int corner = 0; corner < 4; ++corner) {
      for (int s = 0; s < kSteps; ++s) {
        const float a0 = kQuarter * (static_cast<float>(corner) + static_cast<float>(s) / kSteps);
        const float a1 = kQuarter * (static_cast<float>(corner) + static_cast<float>(s + 1) / kSteps);
        fan[s * 3] = UiVertex{cx[corner], cy[corner], Font::kSolidUv, Font::kSolidUv, c};
        fan[s * 3 + 1] = UiVertex{cx[corner] + sg::cos(a0) * radius, cy[corner] + sg::sin(a0) * radius, Font::kSolidUv,
                                  Font::kSolidUv, c};
        fan[s * 3 + 2] = UiVertex{cx[corner] + sg::cos(a1) * radius, cy[corner] + sg::sin(a1) * radius, Font::kSolidUv,
                                  Font::kSolidUv, c};
      }
      solids(fan, kSteps * 3);
    }
  }

  static bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  }

  // A glyph, turned by the angle of cosine cs and sine sn about (px, py) when sn is not 0.
  void glyphQuad(const GlyphQuad& g, Rgba c, float px = 0, float py = 0, float sn = 0, float cs = 1) {
    const float xs[4] = {g.x0, g.x1, g.x1, g.x0}, ys[4] = {g.y0, g.y0, g.y1, g.y1};
    const float us[4] = {g.u0, g.u1, g.u1, g.u0}, vs[4] = {g.v0, g.v0, g.v1, g.v1};
    for (int k : {0, 1, 2, 0, 2, 3}) {
      const float dx = xs[k] - px, dy = ys[k] - py;
      const float x = sn != 0 ? px + dx * cs - dy * sn : xs[k], y = sn != 0 ? py + dx * sn + dy * cs : ys[k];
      glyphs_.push_back(UiVertex{x, y, us[k], vs[k], c});
      glyphBox_ = ScreenRect{std::min(glyphBox_.x0, x), std::min(glyphBox_.y0, y), std::max(glyphBox_.x1, x),
                             std::max(glyphBox_.y1, y)};
    }
  }

  // The fills gathered so far, in runs of opaque and see-through triangles, then the glyphs
  // over them.
  void flush() {
    for (std::size_t k = 0; k + 2 < solids_.size(); k += 3) {
      const bool opaque = solids_[k].color.a >= 1.0f;
      if (out_.uiRuns.empty() || out_.uiRuns.back().glyphs || out_.uiRuns.back().opaque != opaque ||
          out_.uiRuns.back().first + out_.uiRuns.back().count != out_.ui.size())
        out_.uiRuns.push_back(UiRun{out_.ui.size(), 0, false, opaque});
      out_.uiRuns.back().count += 3;
      out_.ui.insert(out_.ui.end(), solids_.begin() + static_cast<std::ptrdiff_t>(k),
                     solids_.begin() + static_cast<std::ptrdiff_t>(k + 3));
    }
    solids_.clear();
    if (!glyphs_.empty()) {
      out_.uiRuns.push_back(UiRun{out_.ui.size(), glyphs_.size(), true, false});
      out_.ui.insert(out_.ui.end(), glyphs_.begin(), glyphs_.end());
      glyphs_.clear();
    }
    glyphBox_ = kNoBox;
  }

  void text(std::string_view t, const ScreenRect& r, float size, Rgba c, TextAlign align,
            FontFace face = FontFace::Sans) {
    if (t.empty()) return;
    float px = size * scale_;
    const float w = font_.width(t, px, face);
    // Too long for its box: shrink to fit rather than spill over the next widget.
    if (w > r.width() && w > 0) px *= r.width() / w;
    if (px < 1) return;
    const float tw = font_.width(t, px, face);
    float x = r.x0;
    if (align == TextAlign::Center) x = (r.x0 + r.x1 - tw) * 0.5f;
    if (align == TextAlign::Right) x = r.x1 - tw;
    const float base = (r.y0 + r.y1) * 0.5f - (font_.ascent(px, face) + font_.descent(px, face)) * 0.5f;
    font_.layout(
        t, px, x, base, [&](const GlyphQuad& g) { glyphQuad(g, c); }, face);
  }

  // An icon centred in its box, `px` pixels across, turned by `roll` degrees about the centre.
  void icon(IconGlyph glyph, const ScreenRect& r, float px, Rgba c, float roll = 0) {
    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    const float a = roll * 3.14159265f / 180.0f;
    const float sn = sg::sin(a), cs = sg::cos(a);
    GlyphQuad g;
    if (glyph == IconGlyph::Coin) {
      // The game's coin: a gold disc with a darker face and a bright rim.
      if (font_.icon(IconGlyph::Circle, px, cx, cy, g)) glyphQuad(g, Rgba{0.78f, 0.5f, 0.05f, c.a});
      if (font_.icon(IconGlyph::Circle, px * 0.86f, cx, cy, g)) glyphQuad(g, Rgba{1.0f, 0.8f, 0.2f, c.a});
      if (font_.icon(IconGlyph::Star, px * 0.5f, cx, cy, g)) glyphQuad(g, Rgba{0.85f, 0.58f, 0.08f, c.a});
      return;
    }
    if (font_.icon(glyph, px, cx, cy, g)) glyphQuad(g, c, cx, cy, sn, cs);
  }

  // How a button looks right now: pressed, unavailable or ready.
  struct Look {
    float shade = 1.0f;  // colour factor
    float sink = 0.0f;   // how far the face is pushed down, pixels
    bool button = false;
  };

  void widget(GameObject& o, const ScreenRect& box) {
    const auto* button = o.getComponent<Button>();
    const bool buttonOn = button && button->isActiveAndEnabled();
    Look look;
    look.button = buttonOn;
    if (buttonOn && button->pressed()) look = Look{0.78f, 4.0f * scale_, true};
    if (buttonOn && !button->interactable) look.shade = 0.55f;
    if (const auto* dialog = o.getComponent<Dialog>(); dialog && dialog->isActiveAndEnabled() && dialog->dim > 0)
      dimBeneath(dialog->dim);
    // A pressed button's face (and what it holds) moves down onto its lip.
    ScreenRect r = box;
    const float sink = look.sink > 0 ? look.sink : inheritedSink(o);
    r.y0 -= sink, r.y1 -= sink;
    const auto* image = o.getComponent<Image>();
    if (image && image->isActiveAndEnabled()) {
      image_(o, *image, box, r, look);
    } else if (buttonOn && !o.getComponent<Icon>()) {
      // A button the scene gives no picture still shows as one.
      quad(r.x0, r.y0, r.x1, r.y1, darker(Rgba{0.93f, 0.93f, 0.95f, 0.95f}, look.shade));
    }
    if (const auto* sprite = o.getComponent<SpriteRenderer>(); sprite && sprite->isActiveAndEnabled()) {
      if (const IconGlyph g = iconNamed(sprite->sprite); g != IconGlyph::None)
        icon(g, r, std::min(r.width(), r.height()), rgb(sprite->color));
      else
        quad(r.x0, r.y0, r.x1, r.y1, rgb(sprite->color));
    }
    if (const auto* stick = o.getComponent<Joystick>(); stick && stick->isActiveAndEnabled()) {
      // The knob follows the pull.
      const float k = std::min(r.width(), r.height()) * 0.22f;
      const float cx = (r.x0 + r.x1) * 0.5f + (stick->held() ? stick->input().getAxis(Joystick::kAxis) : 0.0f) *
                                                  std::min(stick->range * scale_, r.width() * 0.5f);
      const float cy = (r.y0 + r.y1) * 0.5f;
      roundRect(cx - k, cy - k, cx + k, cy + k, k, Rgba{0.15f, 0.15f, 0.18f, 0.85f});
    }
    if (const auto* ic = o.getComponent<Icon>(); ic && ic->isActiveAndEnabled()) {
      const float px = ic->size > 0 ? ic->size * scale_ : std::min(r.width(), r.height()) * 0.8f;
      icon(ic->glyph, r, px, darker(rgb(ic->color), look.shade * inheritedShade(o)));
    }
    if (const auto* label = o.getComponent<Text>(); label && label->isActiveAndEnabled()) {
      const auto* counting = o.getComponent<CountingLabel>();
      text(counting && counting->isActiveAndEnabled() ? counting->shown() : label->text, r, label->fontSize,
           darker(rgb(label->color), inheritedShade(o)), label->alignment, label->font);
    } else if (buttonOn && !o.getComponentInChildren<Text>() && !o.getComponentInChildren<Icon>()) {
      // An unlabelled button shows its name, which is what its handler goes by.
      text(o.name(), r, 30.0f, Rgba{0.12f, 0.12f, 0.14f, 1}, TextAlign::Center);
    }
  }

  // The parent button's look reaches its caption and icon.
  const Button* parentButton(const GameObject& o) const {
    const GameObject* p = o.parent();
    const Button* b = p ? p->getComponent<Button>() : nullptr;
    return b && b->isActiveAndEnabled() ? b : nullptr;
  }
  float inheritedSink(const GameObject& o) const {
    const Button* b = parentButton(o);
    return b && b->pressed() ? 4.0f * scale_ : 0.0f;
  }
  float inheritedShade(const GameObject& o) const {
    const Button* b = parentButton(o);
    if (!b) return 1.0f;
    return b->pressed() ? 0.85f : (b->interactable ? 1.0f : 0.6f);
  }

  void image_(GameObject& o, const Image& image, const ScreenRect& box, const ScreenRect& r, const Look& look) {
    const Rgba c = darker(rgb(image.color, image.alpha), look.shade * inheritedShade(o));
    const float roll = o.transform().localEulerAngles().z;
    // A sprite named after an icon shows that icon (a sound switch, a lock, a loading wheel).
    if (const IconGlyph g = iconNamed(image.sprite); g != IconGlyph::None) {
      icon(g, r, std::min(r.width(), r.height()), c, roll);
      return;
    }
    const float x1 = r.x0 + r.width() * std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (x1 <= r.x0) return;
    const auto* rt = o.getComponent<RectTransform>();
    if (roll != 0.0f && rt) {
      const float a = roll * 3.14159265f / 180.0f;
      turnedQuad(r.x0, r.y0, x1, r.y1, c, r.x0 + rt->pivot.x * r.width(), r.y0 + rt->pivot.y * r.height(), sg::sin(a),
                 sg::cos(a));
      return;
    }
    const float radius = image.cornerRadius * scale_;
    const bool detail = out_.quality.buttonDetail;
    if (look.button && radius > 0) {
      // A raised button: a soft shadow and a darker lip under its face, which a press sinks onto.
      const float lip = 4.0f * scale_;
      if (detail)
        roundRect(box.x0 + 2 * scale_, box.y0 - lip - 3 * scale_, box.x1 + 2 * scale_, box.y1 - lip - 3 * scale_,
                  radius, Rgba{0, 0, 0, 0.22f * c.a});
      roundRect(box.x0, box.y0 - lip, box.x1, box.y1 - lip, radius, darker(c, 0.62f));
    }
    roundRect(r.x0, r.y0, x1, r.y1, radius, c);
    if (detail && look.button && radius > 0 && r.height() > 12 * scale_) {
      // A light band across the top of the face.
      const float band = std::min(r.height() * 0.42f, radius + r.height() * 0.2f);
      roundRect(r.x0 + radius * 0.35f, r.y1 - band, x1 - radius * 0.35f, r.y1 - 3 * scale_, radius * 0.7f,
                Rgba{1, 1, 1, 0.14f * c.a});
    }
  }

  static constexpr ScreenRect kNoBox{1e30f, 1e30f, -1e30f, -1e30f};
  // Shadow casters gathered before the nearest are kept.
  static constexpr std::size_t kShadowCandidates = 64;
  static constexpr Rgba kDim{0.0f, 0.0f, 0.0f, 0.55f};
  const Camera* fallback_ = nullptr;
  const ViewEffects* view_ = nullptr;

  SceneManager& scenes_;
  const Font& font_;
  const Looks& looks_;
  float seconds_;
  FrameData& out_;
  float scale_ = 1;
  std::vector<UiVertex>& solids_ = out_.uiSolidsScratch;
  std::vector<UiVertex>& glyphs_ = out_.uiGlyphsScratch;
  ScreenRect glyphBox_ = kNoBox;
};

}  // namespace

void buildFrame(SceneManager& scenes, const Font& font, const Looks& looks, int width, int height, float seconds,
                FrameData& out, const DrawQuality& quality) {
  out.clear();
  out.width = width;
  out.height = height;
  out.quality = quality;
  Builder b(scenes, font, looks, seconds, out);
  b.world();
  b.ui();
}

}  // namespace sg
