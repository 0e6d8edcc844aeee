/*
 * Registers the visual components' fields and methods under string names, and holds the camera
 * lookups, the projection maths and the start and stop of effects. Both projection directions use
 * the vertical field of view and the device's current screen size, so a point taken to a ray and
 * back lands on the same pixel. Effects only record the moment they were triggered; nothing here
 * advances them.
 */
#include "platform/scene3d/components.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/math/math_util.h"

namespace sg {

SG_COMPONENT(Camera) { t.field("fieldOfView", &Camera::fieldOfView).field("nearClip", &Camera::nearClip); }
SG_COMPONENT(ParticleSystem) {
  t.field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("color", &ParticleSystem::color)
      .field("size", &ParticleSystem::size)
      .field("style", &ParticleSystem::style)
      .field("count", &ParticleSystem::count)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("direction", &ParticleSystem::direction)
      .field("spread", &ParticleSystem::spread)
      .field("loop", &ParticleSystem::loop)
      .method("Play", &ParticleSystem::play)
      .method("Stop", &ParticleSystem::stop);
}
SG_COMPONENT(ViewEffects) {
  t.field("shakeStrength", &ViewEffects::shakeStrength)
      .field("shakeTime", &ViewEffects::shakeTime)
      .field("flashColor", &ViewEffects::flashColor)
      .field("flashAlpha", &ViewEffects::flashAlpha)
      .field("flashTime", &ViewEffects::flashTime)
      .field("speedLines", &ViewEffects::speedLines)
      .field("shakenAt", &ViewEffects::shakenAt)
      .field("flashedAt", &ViewEffects::flashedAt)
      .method("Shake", &ViewEffects::Shake)
      .method("Flash", &ViewEffects::Flash);
}
// Registered without fields: its state is the private map filled through setBool().
SG_COMPONENT(Animator) {}
SG_COMPONENT(Renderer) {
  t.field("mainTexture", &Renderer::mainTexture)
      .field("color", &Renderer::color)
      .field("visible", &Renderer::visible)
      .field("mesh", &Renderer::mesh)
      .field("material", &Renderer::material)
      .field("spin", &Renderer::spin)
      .field("shadow", &Renderer::shadow)
      .field("alpha", &Renderer::alpha);
}
SG_COMPONENT(TextMesh) {
  t.field("text", &TextMesh::text).field("characterSize", &TextMesh::characterSize).field("color", &TextMesh::color);
}

// A tagged object whose camera is missing or disabled is passed over and the search goes on, so
// nullptr means no tagged object has a usable one.
Camera* Camera::main(SceneManager& scenes) {
  for (Scene* s : scenes.loadedScenes())
    for (GameObject* o : s->findAllWithTag("MainCamera"))
      if (auto* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

namespace {
// Depth first, as the renderer walks the scenes: the first tagged camera, and the first of all.
void findCameras(const std::vector<std::unique_ptr<GameObject>>& list, Camera*& tagged, Camera*& first) {
  for (const auto& o : list) {
    // An inactive object rules out its whole subtree, as its children are inactive in the
    // hierarchy too. Once a tagged camera is found, the remaining objects are skipped at every
    // level.
    if (tagged || !o->activeInHierarchy()) continue;
    if (auto* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) {
      // Remembered while the search continues, since a tagged camera further on still wins.
      if (!first) first = c;
      if (o->compareTag("MainCamera")) tagged = c;
    }
    findCameras(o->children(), tagged, first);
  }
}
}  // namespace

Camera* Camera::viewing(SceneManager& scenes) {
  Camera *tagged = nullptr, *first = nullptr;
  if (Scene* s = scenes.activeScene()) findCameras(s->roots(), tagged, first);
  // The same two pointers run through both scenes: a tagged camera in the persistent scene beats
  // an untagged one in the active scene, but between untagged ones the active scene wins.
  findCameras(scenes.persistentScene().roots(), tagged, first);
  return tagged ? tagged : first;
}

float Camera::pixelWidth() const { return static_cast<float>(const_cast<Camera*>(this)->device().screenWidth()); }
float Camera::pixelHeight() const { return static_cast<float>(const_cast<Camera*>(this)->device().screenHeight()); }

Ray Camera::screenPointToRay(const Vector3& sp) const {
  const float w = pixelWidth(), h = pixelHeight();
  // Half the height of the view at distance 1, about 0.577 for 60 degrees.
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  const float nx = (sp.x / w) * 2.0f - 1.0f;
  const float ny = (sp.y / h) * 2.0f - 1.0f;
  // The point on the plane one unit ahead, along +z. On a 1920x1080 screen at 60 degrees, pixel
  // (1920, 540) gives nx = 1, ny = 0 and a local point of about (1.026, 0, 1). The z of the screen
  // point is ignored.
  const Vector3 local{nx * tanHalf * (w / h), ny * tanHalf, 1.0f};
  const Transform& t = transform();
  // Normalized because the local point is longer than 1 everywhere but at the screen's centre.
  return Ray{t.position(), (t.rotation() * local).normalized()};
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
  const Transform& t = transform();
  const Vector3 local = t.inverseTransformPoint(world);
  const float w = pixelWidth(), h = pixelHeight();
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  // At or behind the camera the division below would blow up or mirror the point. Callers should
  // test z, as an off-screen point in front can also have negative x or y.
  if (local.z <= 1e-6f) return {-1, -1, local.z};
  // Undoes screenPointToRay: local (1.026, 0, 1) gives nx = 1 again and so x = 1920.
  const float nx = local.x / (local.z * tanHalf * (w / h));
  const float ny = local.y / (local.z * tanHalf);
  return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, local.z};
}

// Runs on every enable, not just the first, so re-enabling the object restarts the effect.
void ParticleSystem::onEnable() {
  if (playOnAwake) play();
}

void ParticleSystem::play() {
  playing_ = true;
  // Playing again while already playing moves this moment forward, which restarts a burst's life.
  playedAt_ = time().realtimeSinceStartup();
}

// A new call overwrites the earlier moment, so shakes do not add up.
void ViewEffects::Shake() { shakenAt = time().realtimeSinceStartup(); }
void ViewEffects::Flash() { flashedAt = time().realtimeSinceStartup(); }

// With playOnAwake off, a re-enabled effect therefore stays stopped until play() is called.
void ParticleSystem::onDisable() { playing_ = false; }

bool Animator::getBool(const std::string& name) const {
  // Looked up with find so that asking adds no entry; a name never set reads as false.
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

}  // namespace sg
