/*
 * Carries a mesh name from garage to level through two static strings, so it survives the change
 * of scene. GarageLook rewrites its slot's string each frame; VehicleSkin reads it once in
 * start().
 */
#include "garage/vehicle_look.h"

#include "platform/core/type_registry.h"

std::string GarageLook::stuntLook;
std::string GarageLook::raceLook;

SG_COMPONENT(GarageLook) {
  t.staticField("stuntLook", &GarageLook::stuntLook)
      .staticField("raceLook", &GarageLook::raceLook)
      .field("slot", &GarageLook::slot)
      .field("displays", &GarageLook::displays)
      .field("meshes", &GarageLook::meshes);
}

SG_COMPONENT(VehicleSkin) { t.field("slot", &VehicleSkin::slot).field("model", &VehicleSkin::model); }

namespace {
std::string* lookOf(const std::string& slot) {
  if (slot == "stunt") return &GarageLook::stuntLook;
  if (slot == "race") return &GarageLook::raceLook;
  return nullptr;
}
}  // namespace

void GarageLook::update() {
  std::string* look = lookOf(slot);
  if (look == nullptr) return;
  // The first active display wins. With none active, the remembered mesh stays.
  for (std::size_t k = 0; k < displays.size() && k < meshes.size(); ++k)
    if (const sg::GameObject* d = displays[k].get(); d != nullptr && d->activeSelf()) {
      *look = meshes[k];
      return;
    }
}

void VehicleSkin::start() {
  const std::string* look = lookOf(slot);
  sg::Renderer* r = model.get();
  // Before any garage has stored a look, the model keeps its own mesh.
  if (look != nullptr && r != nullptr && !look->empty()) r->mesh = *look;
}
