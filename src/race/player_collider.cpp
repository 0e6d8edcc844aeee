#include "race/player_collider.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_components.h"
#include "platform/scene3d/components.h"
#include "race/game_manager.h"

SG_COMPONENT(PlayerCollider) {}

namespace {
bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

sg::GameObject* directChild(sg::GameObject& parent, std::string_view name) {
  for (const auto& c : parent.children())
    if (c->name() == name) return c.get();
  return nullptr;
}
}  // namespace

void PlayerCollider::onTriggerEnter(const sg::Handle<sg::Collider>& otherCollider) {
  GameManager* manager = scenes().findObjectOfType<GameManager>();
  sg::Collider* hit = otherCollider.get();
  if (manager == nullptr || hit == nullptr) return;
  sg::GameObject& other = hit->gameObject();
  const std::string& name = other.name();
  if (contains(name, "CheckPoint")) {
    manager->CurrentCheckPoint = &other;
    other.setActive(false);
  } else if (other.compareTag("FinishLine")) {
    log().line("Hit Finish Line");
    manager->GameOver();
  } else if (contains(name, "coin timer")) {
    // A coin is taken once, even where two of the vehicle's shapes reach it in one step.
    if (other.isMarkedForDestroy()) return;
    destroy(other);
    manager->CountCoin();
  } else if (contains(name, "Fire")) {
    sg::GameObject* fire = directChild(gameObject(), "CarFire");
    sg::ParticleSystem* fx = fire ? fire->getComponent<sg::ParticleSystem>() : nullptr;
    if (fx == nullptr || fx->isPlaying()) return;
    fx->play();
    manager->LevelFail();
  }
}

void PlayerCollider::onCollisionExit(const sg::Collision& collision) {
  if (collision.other == nullptr || !collision.other->compareTag("WorldBounds")) return;
  // A frozen vehicle (finish, fire) stops touching as far as the physics is concerned, but it
  // has not left the course; and a vehicle leaves the course once.
  const sg::Rigidbody* rb = gameObject().getComponentInParent<sg::Rigidbody>();
  if (leftBounds_ || (rb != nullptr && rb->kinematic())) return;
  GameManager* manager = scenes().findObjectOfType<GameManager>();
  if (manager == nullptr) return;
  leftBounds_ = true;
  manager->DestroyCar();
}
