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

class ParticleSystem : public Component {
 public:
  bool emissionEnabled = true;
  bool playOnAwake = true;
  Vector3 color{1.0f, 0.55f, 0.15f};  // drawn as glowing puffs of this colour
  float size = 0.5f;                  // metres across a fresh puff

  void onEnable() override;
  void onDisable() override;
  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
  void setEmission(bool on) { emissionEnabled = on; }

 private:
  bool playing_ = false;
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

// How an object looks. `mesh` names a built-in shape ("Cube", "Cylinder" along X, "Sphere", or
// "Car", a display car of 4 m with a cabin and tyres) sized by the object's scale; empty, the
// object's own colliders are drawn in `color`. Objects
// without a renderer show their solid colliders in a plain grey.
class Renderer : public Component {
 public:
  std::string mainTexture;
  Vector3 color = Vector3::one();  // r, g, b in 0..1
  bool visible = true;
  std::string mesh;
  float alpha = 1.0f;  // below 1: drawn see-through, after everything solid (a ghost)
};

}  // namespace sg
