/*
 * Looks up the player's body in start; rigidbodyfunction then limits its vertical velocity when
 * called, and does nothing without a body.
 */
#include "stunt/car_tweek.h"

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/math/math_util.h"

SG_COMPONENT(CarTweek) { t.field("limit", &CarTweek::limit).method("rigidbodyfunction", &CarTweek::rigidbodyfunction); }

void CarTweek::start() {
  if (sg::GameObject* player = scenes().findWithTag("Player")) carRigidBody_ = player->getComponent<sg::Rigidbody>();
}

void CarTweek::rigidbodyfunction() {
  sg::Rigidbody* body = carRigidBody_.get();
  if (!body) return;
  const sg::Vector3 v = body->velocity();
  // With limit 1, a vertical speed of -3 becomes -1; x and z pass through.
  body->setVelocity({v.x, sg::clamp(v.y, -limit, limit), v.z});
}
