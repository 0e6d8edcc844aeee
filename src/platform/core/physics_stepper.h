#pragma once
// The physics side of the fixed step: moves bodies and reports contacts. The physics layer
// installs one in the runtime; without one the fixed step still runs every fixed update.

namespace sg {

class PhysicsStepper {
 public:
  virtual ~PhysicsStepper() = default;
  virtual void fixedStep(float dt) = 0;
  // The active scene is about to go.
  virtual void sceneUnloading() {}
};

}  // namespace sg
