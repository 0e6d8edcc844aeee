#pragma once
// What the game sees of rendering: cameras, particle effects, animators and renderers.
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/math/quaternion.h"

namespace sg {

class SceneManager;

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;

  // The first enabled camera on an object tagged "MainCamera" in the loaded scenes.
  static Camera* main(SceneManager& scenes);
  // The camera the screen shows the world through: the main camera, else the first enabled one
  // (a showroom's own); nullptr when the scenes show no world (a menu).
  static Camera* viewing(SceneManager& scenes);
  // Screen point (pixels, origin bottom left) to a world ray through this camera.
  Ray screenPointToRay(const Vector3& screenPoint) const;
  // World point to screen pixels (z = distance in front of the camera).
  Vector3 worldToScreenPoint(const Vector3& world) const;
  float pixelWidth() const;
  float pixelHeight() const;
};

// A particle effect. It only draws: nothing of the game reads where its particles are.
class ParticleSystem : public Component {
 public:
  bool emissionEnabled = true;
  bool playOnAwake = true;
  Vector3 color{1.0f, 0.55f, 0.15f};  // drawn as glowing puffs of this colour
  float size = 0.5f;                  // metres across a fresh puff
  // "puff" (soft glowing puffs), "flame", "smoke", "sparkle" (a star burst) or "confetti".
  std::string style = "puff";
  int count = 14;           // particles alive at once
  float lifetime = 0.625f;  // seconds a particle lives
  // Where a particle travels over its life, in the object's own axes (puffs, flames, smoke);
  // the speed of a burst outwards (sparkle, confetti).
  Vector3 direction{0.0f, 0.0f, -1.8f};
  float spread = 0.7f;  // metres the particles scatter by the end of their life
  bool loop = true;     // false: one burst of one life from each play

  void onEnable() override;
  void onDisable() override;
  void play();
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
  void setEmission(bool on) { emissionEnabled = on; }
  // Game time (since start-up) of the last play, which a burst counts its life from.
  float playedAt() const { return playedAt_; }

 private:
  bool playing_ = false;
  float playedAt_ = 0.0f;
};

// Effects of a camera's view that only draw: a brief shake, a flash of the screen and speed lines.
// The camera's own transform is left alone; the picture is shaken, not the camera.
class ViewEffects : public Component {
 public:
  float shakeStrength = 0.3f;  // metres at the start of a shake
  float shakeTime = 0.45f;     // seconds a shake takes to die away
  Vector3 flashColor = Vector3::one();
  float flashAlpha = 0.7f;
  float flashTime = 0.35f;
  float speedLines = 0.0f;  // 0..1, streaks at the edges of the view (a boost)

  // Game time (since start-up) of the last shake and flash; far in the past before the first.
  float shakenAt = -1e9f;
  float flashedAt = -1e9f;

  void Shake();
  void Flash();
};

class Animator : public Component {
 public:
  void setBool(const std::string& name, bool value) { bools_[name] = value; }
  bool getBool(const std::string& name) const;

 private:
  std::map<std::string, bool, std::less<>> bools_;
};

// Text shown in the world on a scene object (a 3D text mesh), as opposed to a UI label; drawn
// read from the object's back (facing along its forward).
class TextMesh : public Component {
 public:
  static constexpr float kLineHeight = 0.4f;  // metres per line at characterSize 1
  std::string text;
  float characterSize = 1.0f;
  Vector3 color = Vector3::one();
};

// How an object looks. `mesh` names a built-in shape ("Cube", "Cylinder" along X, "Sphere",
// "Wheel" (a tyre on a spoked rim, along X), or "Car", a display car of 4 m with a cabin and
// tyres) or a mesh of assets/meshes, sized by the object's scale; empty, the object's own
// colliders are drawn in `color`. Objects without a renderer show their solid colliders in a
// plain grey. A renderer on a wheel collider's object dresses that wheel instead.
//
// `material` patterns the surface in the shader: "asphalt" (grain, kerbs, edge and lane marks on
// the top face), "ramp" (chevrons), "checker", "grass", "sand", "stripes" (hazard stripes),
// "gold", "glow" (unlit) or "vehicle" (paint and glass with highlights); empty is plain.
// All of it only draws: `spin` turns the drawn shape about its vertical axis, degrees a second,
// and `shadow` lays a soft blob shadow of that many metres across below the object, seen even
// when the renderer itself is hidden.
class Renderer : public Component {
 public:
  std::string mainTexture;
  Vector3 color = Vector3::one();  // r, g, b in 0..1
  bool visible = true;
  std::string mesh;
  std::string material;
  float spin = 0.0f;
  float shadow = 0.0f;
  float alpha = 1.0f;  // below 1: drawn see-through, after everything solid (a ghost)
};

}  // namespace sg
