/*
 * Slides objects from an offset to the position they had when start() ran, and merges meshes for
 * static batching. Both slide components record that position as the target, shift the object,
 * then step it back in update() under a curve. curveMove closes a share of the remaining distance
 * and destroys itself at the end; curveExample interpolates between two fixed ends and disables
 * itself.
 */
#include "props/curve_move.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/scene3d/static_batching.h"

// curveMove names this struct as a friend, which lets the field list reach its private members.
struct curveMoveRegistration {
  static void describe(sg::TypeBuilder<curveMove>& t) {
    t.field("curve", &curveMove::curve)
        .field("speed", &curveMove::speed)
        .field("QuickSlideOnEnable", &curveMove::QuickSlideOnEnable)
        .field("quickSlideDistance", &curveMove::quickSlideDistance)
        .field("targetToReach", &curveMove::targetToReach)
        .field("incrementStep", &curveMove::incrementStep)
        // Its own transform, once it has taken it: reads as its object.
        .readOnlyRef("thisTransform", [](const curveMove& c) -> sg::GameObject* {
          return c.thisTransform ? &c.thisTransform->gameObject() : nullptr;
        });
  }
};

SG_COMPONENT(curveMove) { curveMoveRegistration::describe(t); }

SG_COMPONENT(curveExample) {
  t.field("target", &curveExample::target)
      .field("startFrom", &curveExample::startFrom)
      .field("speed", &curveExample::speed)
      .field("transSpeed", &curveExample::transSpeed)
      .field("ticks", &curveExample::ticks);
}

SG_COMPONENT(HammerRotation) {
  t.field("x_Angle", &HammerRotation::x_Angle)
      .field("y_Angle", &HammerRotation::y_Angle)
      .field("z_Angle", &HammerRotation::z_Angle)
      .field("Speed", &HammerRotation::Speed)
      .field("Delay", &HammerRotation::Delay);
}

SG_COMPONENT(AirBaloonRotation) {}

SG_COMPONENT(MeshCombiner) {}

void curveMove::start() {
  thisTransform = &transform();
  // Must be read before the offset is applied, or the shifted position would become the target.
  targetToReach = thisTransform->position();
  // The offset turns with the object.
  if (QuickSlideOnEnable)
    thisTransform->setPosition(thisTransform->position() + thisTransform->rotation() * quickSlideDistance);
}

void curveMove::update() {
  if (removed_) return;
  // Moves from where the object is now, not from the start.
  const sg::Vector3 p = thisTransform->position();
  // The share applies to what is left: two frames at 0.5 leave a quarter of the distance.
  const float f = std::clamp(curve.evaluate(incrementStep), 0.0f, 1.0f);
  // A full step lands exactly, free of rounding in p + (target - p).
  thisTransform->setPosition(f >= 1.0f ? targetToReach : p + (targetToReach - p) * f);
  incrementStep += speed * time().deltaTime();
  if (incrementStep >= 1.0f) {
    // Should update() be called again after destroy(), the flag makes it return without moving the
    // object.
    removed_ = true;
    destroy(*this);
  }
}

void curveExample::start() {
  target = transform().position();
  transform().setPosition(transform().position() + transform().rotation() * startFrom);
  startFrom = transform().position();
}

void curveExample::update() {
  // With ticks 0.2, a frame of 0.05 and transSpeed 2, the curve is read at 0.5; a result of 0.6
  // puts the object 60% along and becomes the next frame's ticks.
  ticks = speed.evaluate((ticks + time().deltaTime()) * transSpeed);
  const float f = std::clamp(ticks, 0.0f, 1.0f);
  transform().setPosition(f >= 1.0f ? target : startFrom + (target - startFrom) * f);
  if (ticks >= 1.0f) setEnabled(false);
}

void MeshCombiner::start() { merged_ = sg::combineStaticBatch(gameObject()); }
