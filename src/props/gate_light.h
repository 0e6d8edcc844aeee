#pragma once
// A gate that lights up once it has counted: its lights turn to their lit colour and glow, and a
// burst of sparkles goes off. It watches the gate (the checkpoint object switched off, or its
// sensor switched off when it counts) and only draws.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_components.h"
#include "platform/scene3d/components.h"

class GateLight : public sg::Component {
 public:
  sg::Handle<sg::GameObject> gate;  // the checkpoint; unset, its own object
  std::vector<sg::Handle<sg::Renderer>> lights;
  sg::Vector3 litColor{0.3f, 1.0f, 0.45f};
  sg::Handle<sg::ParticleSystem> burst;

  void update() override;
  bool lit() const { return lit_; }

 private:
  bool counted();
  bool lit_ = false;
  // The gate's sensor, found once: looked up again only when it is gone or the gate changed.
  sg::Handle<sg::Collider> sensor_;
  sg::ObjectId sensorOf_;
};
