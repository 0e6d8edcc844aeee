#include "props/gate_light.h"

#include "platform/core/type_registry.h"
#include "platform/physics/physics_components.h"

SG_COMPONENT(GateLight) {
  t.field("gate", &GateLight::gate)
      .field("lights", &GateLight::lights)
      .field("litColor", &GateLight::litColor)
      .field("burst", &GateLight::burst);
}

bool GateLight::counted() const {
  const sg::GameObject* g = gate ? gate.get() : &gameObject();
  if (g == nullptr || !g->activeInHierarchy()) return true;  // taken, or gone
  const auto* sensor = g->getComponent<sg::Collider>();
  return sensor != nullptr && !sensor->enabled();
}

void GateLight::update() {
  if (lit_ || !counted()) return;
  lit_ = true;
  for (const auto& h : lights)
    if (sg::Renderer* r = h.get()) {
      r->color = litColor;
      r->material = "glow";
    }
  if (sg::ParticleSystem* fx = burst.get()) fx->play();
}
