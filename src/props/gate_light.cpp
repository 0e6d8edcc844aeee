/*
 * Polls a gate each frame until it counts as passed, then recolours the lights and plays the burst
 * once; lit_ ends the polling.
 */
#include "props/gate_light.h"

#include "platform/core/type_registry.h"

SG_COMPONENT(GateLight) {
  t.field("gate", &GateLight::gate)
      .field("lights", &GateLight::lights)
      .field("litColor", &GateLight::litColor)
      .field("burst", &GateLight::burst);
}

bool GateLight::counted() {
  sg::GameObject* g = gate ? gate.get() : &gameObject();
  if (g == nullptr || !g->activeInHierarchy()) return true;  // taken, or gone
  if (!sensor_ || sensorOf_ != g->id()) {
    sensor_ = g->getComponent<sg::Collider>();
    sensorOf_ = g->id();
  }
  const sg::Collider* sensor = sensor_.get();
  // A gate with no collider at all stays uncounted while it is active; only a disabled collider
  // counts.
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
