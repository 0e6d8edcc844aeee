#include "platform/render/frame_data.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/joystick/joystick.h"
#include "platform/physics/physics_components.h"
#include "platform/render/font.h"
#include "platform/scene3d/components.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace sg {

// ---- built-in shapes ------------------------------------------------------------------------

namespace {

void push(std::vector<float>& out, const Vector3& p, const Vector3& n) {
  out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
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

void cylinder(std::vector<float>& out) {
  constexpr int kSides = 20;
  constexpr float kTau = 6.28318530718f;
  for (int k = 0; k < kSides; ++k) {
    const float a0 = kTau * k / kSides, a1 = kTau * (k + 1) / kSides;
    const Vector3 n0{0, std::cos(a0), std::sin(a0)}, n1{0, std::cos(a1), std::sin(a1)};
    const Vector3 l0 = n0 * 0.5f + Vector3{-0.5f, 0, 0}, r0 = n0 * 0.5f + Vector3{0.5f, 0, 0};
    const Vector3 l1 = n1 * 0.5f + Vector3{-0.5f, 0, 0}, r1 = n1 * 0.5f + Vector3{0.5f, 0, 0};
    push(out, l0, n0), push(out, r0, n0), push(out, r1, n1);
    push(out, l0, n0), push(out, r1, n1), push(out, l1, n1);
    push(out, {-0.5f, 0, 0}, {-1, 0, 0}), push(out, l1, {-1, 0, 0}), push(out, l0, {-1, 0, 0});
    push(out, {0.5f, 0, 0}, {1, 0, 0}), push(out, r0, {1, 0, 0}), push(out, r1, {1, 0, 0});
  }
}

void sphere(std::vector<float>& out) {
  constexpr int kRings = 10, kSegments = 16;
  constexpr float kPi = 3.14159265359f;
  auto at = [](int ring, int seg) {
    const float t = kPi * ring / kRings, p = 2 * kPi * seg / kSegments;
    return Vector3{std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p)};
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

// ---- the frame ------------------------------------------------------------------------------

namespace {

constexpr Rgba kPlainGrey{0.62f, 0.62f, 0.65f, 1.0f};
constexpr Rgba kTyre{0.1f, 0.1f, 0.11f, 1.0f};

Rgba rgb(const Vector3& c, float a = 1.0f) { return Rgba{c.x, c.y, c.z, a}; }
Rgba darker(Rgba c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a}; }

BuiltinMesh meshNamed(const std::string& name, bool& known) {
  known = true;
  if (name == "Cube") return kMeshCube;
  if (name == "Cylinder") return kMeshCylinder;
  if (name == "Sphere") return kMeshSphere;
  known = false;
  return kMeshCube;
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
  Builder(SceneManager& scenes, const Font& font, const TextureColors& textures, float seconds, FrameData& out)
      : scenes_(scenes), font_(font), textures_(textures), seconds_(seconds), out_(out) {}

  void world() {
    if (Scene* s = scenes_.activeScene()) walk(s->roots());
    walk(scenes_.persistentScene().roots());
    // A scene whose camera is not tagged as the main one is still seen through it.
    if (!out_.hasCamera && fallback_) useCamera(*fallback_);
  }

  void ui() {
    const UiLayout layout(out_.width, out_.height, out_.hasCamera);
    scale_ = uiScale(out_.width, out_.height);
    bool screenShown = false;
    layout.visit(
        scenes_, [this](GameObject& o, const ScreenRect& r) { widget(o, r); },
        [&](GameObject& root) {
          // Without layout data, a panel of buttons over another one (a popup over its menu)
          // dims what lies beneath; laid-out popups are dialogs that dim by themselves.
          if (!holdsButton(root)) return;
          if (screenShown && !laidOut(root))
            quad(0, 0, static_cast<float>(out_.width), static_cast<float>(out_.height), kDim);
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

  void shape(int builtin, ObjectId collider, const Vector3& p, const Quaternion& q, const Vector3& s, Rgba c) {
    MeshDraw& d = out_.meshes.emplace_back();
    d.builtin = builtin;
    d.collider = collider;
    d.model = Mat4::pose(p, q, s);
    // Normals go through the rotation and the inverse scale.
    const Mat4 r = Mat4::pose(Vector3::zero(), q, Vector3::one());
    const float inv[3] = {s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0};
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) d.normal[col * 3 + row] = r.at(row, col) * inv[col];
    d.color = c;
  }

  void colliders(const GameObject& o, const Vector3& p, const Quaternion& q, const Rgba* color) {
    for (const auto& comp : o.components()) {
      auto* col = dynamic_cast<Collider*>(comp.get());
      if (!col || !col->isActiveAndEnabled() || col->isDestroyed()) continue;
      if (!color && col->isTrigger()) continue;  // sensors are invisible unless a renderer shows them
      const Rgba c = color ? *color : kPlainGrey;
      const Vector3 at = p + q * col->center();
      if (auto* box = dynamic_cast<BoxCollider*>(col)) {
        shape(kMeshCube, {}, at, q, box->size(), c);
      } else if (auto* sph = dynamic_cast<SphereCollider*>(col)) {
        const float d = sph->radius() * 2;
        shape(kMeshSphere, {}, at, q, {d, d, d}, c);
      } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
        const float d = cap->radius() * 2;
        shape(kMeshSphere, {}, at, q, {d, std::max(cap->height(), d), d}, c);
      } else if (auto* mesh = dynamic_cast<MeshCollider*>(col)) {
        shape(kMeshCube, mesh->id(), at, q, Vector3::one(), c);
      }
    }
  }

  void object(GameObject& o) {
    const Renderer* renderer = nullptr;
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
        Vector3 p;
        Quaternion q;
        wheel->getWorldPose(p, q);
        const float d = wheel->radius() * 2;
        shape(kMeshCylinder, {}, p, q, {0.32f, d, d}, kTyre);
        shape(kMeshCylinder, {}, p, q, {0.34f, d * 0.55f, d * 0.55f}, Rgba{0.75f, 0.75f, 0.78f, 1});
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
        if (ps->isPlaying() && ps->emissionEnabled) puffs(o, *ps);
      } else if (auto* tm = dynamic_cast<TextMesh*>(c)) {
        label3d(o, *tm);
      }
    }
    if (!renderer && !hasCollider) return;
    Vector3 p;
    Quaternion q;
    o.transform().worldPose(p, q);
    if (!renderer) {
      colliders(o, p, q, nullptr);
      return;
    }
    if (!renderer->visible) return;
    Rgba color = rgb(renderer->color, std::clamp(renderer->alpha, 0.0f, 1.0f));
    if (auto t = textures_.find(renderer->mainTexture); t != textures_.end())
      color = Rgba{color.r * t->second.x, color.g * t->second.y, color.b * t->second.z, color.a};
    if (renderer->mesh == "Car") {
      car(p, q, o.transform().localScale(), color);
      return;
    }
    bool known = false;
    const BuiltinMesh m = meshNamed(renderer->mesh, known);
    // A renderer with neither a shape nor colliders (a display model) shows as a box of its scale.
    if (known || !hasCollider)
      shape(m, {}, p, q, o.transform().localScale(), color);
    else
      colliders(o, p, q, &color);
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
    const Rgba tyre{kTyre.r, kTyre.g, kTyre.b, body.a};
    for (float x : {-0.85f, 0.85f})
      for (float z : {-1.3f, 1.3f}) part(kMeshCylinder, {x, 0.36f, z}, {0.32f, 0.72f, 0.72f}, tyre);
  }

  void useCamera(const Camera& cam) {
    out_.hasCamera = true;
    cam.transform().worldPose(out_.eye, out_.cameraRotation);
    out_.fieldOfView = cam.fieldOfView;
    out_.nearClip = cam.nearClip > 0.01f ? cam.nearClip : 0.01f;
  }

  void puffs(GameObject& o, const ParticleSystem& ps) {
    constexpr int kPuffs = 14;
    Vector3 p;
    Quaternion q;
    o.transform().worldPose(p, q);
    const Vector3 back = q * Vector3{0, 0, -1};
    const uint32_t seed = o.id().index * 977u;
    for (int k = 0; k < kPuffs; ++k) {
      float age = seconds_ * 1.6f + static_cast<float>(k) / kPuffs;
      age -= std::floor(age);
      const uint32_t n = seed + static_cast<uint32_t>(k) * 131u;
      const Vector3 spread{noise(n), noise(n + 1) * 0.5f + 0.6f, noise(n + 2)};
      Billboard& b = out_.particles.emplace_back();
      b.position = p + back * (age * 1.8f) + spread * (age * 0.7f);
      b.size = ps.size * (0.5f + age);
      b.color = rgb(ps.color, 0.85f * (1.0f - age));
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
        fan[s * 3 + 1] = UiVertex{cx[corner] + std::cos(a0) * radius, cy[corner] + std::sin(a0) * radius,
                                  Font::kSolidUv, Font::kSolidUv, c};
        fan[s * 3 + 2] = UiVertex{cx[corner] + std::cos(a1) * radius, cy[corner] + std::sin(a1) * radius,
                                  Font::kSolidUv, Font::kSolidUv, c};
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

  // The fills gathered so far, then the glyphs over them.
  void flush() {
    for (auto* list : {&solids_, &glyphs_}) {
      if (list->empty()) continue;
      out_.uiRuns.push_back(UiRun{out_.ui.size(), list->size(), list == &glyphs_});
      out_.ui.insert(out_.ui.end(), list->begin(), list->end());
      list->clear();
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
    const float sn = std::sin(a), cs = std::cos(a);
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
      quad(0, 0, static_cast<float>(out_.width), static_cast<float>(out_.height), Rgba{0, 0, 0, dialog->dim});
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
      turnedQuad(r.x0, r.y0, x1, r.y1, c, r.x0 + rt->pivot.x * r.width(), r.y0 + rt->pivot.y * r.height(), std::sin(a),
                 std::cos(a));
      return;
    }
    const float radius = image.cornerRadius * scale_;
    if (look.button && radius > 0) {
      // A raised button: a soft shadow and a darker lip under its face, which a press sinks onto.
      const float lip = 4.0f * scale_;
      roundRect(box.x0 + 2 * scale_, box.y0 - lip - 3 * scale_, box.x1 + 2 * scale_, box.y1 - lip - 3 * scale_, radius,
                Rgba{0, 0, 0, 0.22f * c.a});
      roundRect(box.x0, box.y0 - lip, box.x1, box.y1 - lip, radius, darker(c, 0.62f));
    }
    roundRect(r.x0, r.y0, x1, r.y1, radius, c);
    if (look.button && radius > 0 && r.height() > 12 * scale_) {
      // A light band across the top of the face.
      const float band = std::min(r.height() * 0.42f, radius + r.height() * 0.2f);
      roundRect(r.x0 + radius * 0.35f, r.y1 - band, x1 - radius * 0.35f, r.y1 - 3 * scale_, radius * 0.7f,
                Rgba{1, 1, 1, 0.14f * c.a});
    }
  }

  static constexpr ScreenRect kNoBox{1e30f, 1e30f, -1e30f, -1e30f};
  static constexpr Rgba kDim{0.0f, 0.0f, 0.0f, 0.55f};
  const Camera* fallback_ = nullptr;

  SceneManager& scenes_;
  const Font& font_;
  const TextureColors& textures_;
  float seconds_;
  FrameData& out_;
  float scale_ = 1;
  std::vector<UiVertex>& solids_ = out_.uiSolidsScratch;
  std::vector<UiVertex>& glyphs_ = out_.uiGlyphsScratch;
  ScreenRect glyphBox_ = kNoBox;
};

}  // namespace

void buildFrame(SceneManager& scenes, const Font& font, const TextureColors& textures, int width, int height,
                float seconds, FrameData& out) {
  out.clear();
  out.width = width;
  out.height = height;
  Builder b(scenes, font, textures, seconds, out);
  b.world();
  b.ui();
}

}  // namespace sg
