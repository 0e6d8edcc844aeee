#pragma once
// The same vehicle looks the same in the garage and in the level it drives. A garage's
// `GarageLook` remembers, class-wide, the mesh of the vehicle it shows (for the stunt levels or
// for the race); a level's vehicle carries a `VehicleSkin` that dresses its model in the mesh
// remembered for its kind of level. Both only draw: no rule reads a mesh.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/scene3d/components.h"

class GarageLook : public sg::Component {
 public:
  std::string slot;                                  // "stunt" or "race"
  std::vector<sg::Handle<sg::GameObject>> displays;  // the garage's display objects, by index
  std::vector<std::string> meshes;                   // the mesh that drives, by the same index

  // The mesh last shown by a garage for each kind of level; empty before any.
  static std::string stuntLook;
  static std::string raceLook;

  void update() override;
};

class VehicleSkin : public sg::Component {
 public:
  std::string slot;  // which garage's choice to wear
  sg::Handle<sg::Renderer> model;

  void start() override;
};
