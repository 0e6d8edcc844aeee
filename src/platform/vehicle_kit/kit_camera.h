#pragma once
// The vehicle kit's follow camera: sits behind and above the vehicle it is told to follow and
// looks at it. Switched off as a component, it leaves the camera where it is.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace sg {

class KitCamera : public Component {
 public:
  Handle<GameObject> target;     // the vehicle followed, set through SetPlayerCar
  float distance = 8.0f;         // metres behind the vehicle
  float height = 3.2f;           // metres above it
  float lookHeight = 1.0f;       // the point looked at, above the vehicle's origin
  float positionDamping = 6.0f;  // per second: how fast the camera closes in on its place

  // From now on follows `car`; the camera jumps to its place behind it at once.
  void SetPlayerCar(GameObject* car);
  void lateUpdate() override;

 private:
  Vector3 wantedPosition(const GameObject& car) const;
};

}  // namespace sg
