/*
 * Polls the race once per frame, after the updates, and derives everything it shows by comparing
 * the present state with what it remembered. Coins are followed by handle and last position,
 * because a taken coin's object can no longer be asked where it was. Remembered flags turn lasting
 * states, such as a burning vehicle or an open popup, into effects and texts that fire once.
 */
#include "race/race_hud.h"

#include <cmath>
#include <string>

#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_components.h"
#include "platform/vehicle_kit/kit_car_controller.h"
#include "race/game_manager.h"
#include "stunt/ingame_ui_control.h"

SG_COMPONENT(RaceHud) {
  t.field("Clock", &RaceHud::Clock)
      .field("Speed", &RaceHud::Speed)
      .field("Coins", &RaceHud::Coins)
      .field("FinishTime", &RaceHud::FinishTime)
      .field("FinishCoins", &RaceHud::FinishCoins)
      .field("Unlocked", &RaceHud::Unlocked)
      .field("CompleteMenu", &RaceHud::CompleteMenu)
      .field("NextLevelButton", &RaceHud::NextLevelButton)
      .field("view", &RaceHud::view)
      .field("coinSparkle", &RaceHud::coinSparkle)
      .field("HitSound", &RaceHud::HitSound)
      .field("fireFlash", &RaceHud::fireFlash)
      .field("crashFlash", &RaceHud::crashFlash);
}

namespace {

void setText(const sg::Handle<sg::Text>& h, std::string text) {
  if (sg::Text* t = h.get()) t->text = std::move(text);
}

void collect(sg::GameObject& o, std::vector<sg::GameObject*>& out) {
  if (o.name().find("coin timer") != std::string::npos) out.push_back(&o);
  for (const auto& c : o.children()) collect(*c, out);
}

sg::GameObject* child(sg::GameObject& parent, std::string_view name) {
  for (const auto& c : parent.children())
    if (c->name() == name) return c.get();
  return nullptr;
}

}  // namespace

void RaceHud::crash(const sg::Vector3& color) {
  if (sg::ViewEffects* fx = view.get()) {
    // The color is set before Flash so that this flash already uses it.
    fx->flashColor = color;
    fx->Shake();
    fx->Flash();
  }
  if (sg::AudioSource* s = HitSound.get(); s && !s->clip.empty()) s->playOneShot(s->clip);
}

// An x of 1e30 in a coin's stored position marks it as taken. lateUpdate counts the coins without
// that mark, so this has to run before the count.
void RaceHud::watchCoins() {
  for (Coin& c : coins_) {
    if (sg::GameObject* o = c.object.get()) {
      if (!o->isMarkedForDestroy()) {
        c.at = o->transform().position();  // the magnet moves them
        continue;
      }
    }
    // Already handled in an earlier frame; without this the sparkle would restart every frame.
    if (c.at.x == 1e30f) continue;
    // Taken: a burst of sparkles where it was.
    if (sg::ParticleSystem* fx = coinSparkle.get()) {
      // One particle system serves every coin, moved to the last position seen before the coin
      // went.
      fx->transform().setPosition(c.at);
      fx->play();
    }
    c.at.x = 1e30f;
  }
}

void RaceHud::lateUpdate() {
  const GameManager* race = scenes().findObjectOfType<GameManager>();
  if (race == nullptr) return;
  // The level's coins, once its track is there.
  if (sg::GameObject* tr = race->track(); tr != nullptr && track_.get() != tr) {
    track_ = tr;
    std::vector<sg::GameObject*> found;
    collect(*tr, found);
    coins_.clear();
    for (sg::GameObject* o : found) coins_.push_back(Coin{o, o->transform().position()});
    levelCoins_ = static_cast<int>(coins_.size());
  }
  watchCoins();
  int left = 0;
  for (const Coin& c : coins_)
    if (c.at.x != 1e30f) ++left;
  // With 12 coins in the level and 9 left, 3 are taken and the text reads "3 / 12".
  const int taken = levelCoins_ < 0 ? 0 : levelCoins_ - left;
  const float finish = race->finishTime();
  setText(Clock, stunt::formatRaceTime(finish >= 0.0f ? finish : time().timeSinceLevelLoad()));
  setText(Coins, std::to_string(taken) + " / " + std::to_string(std::max(levelCoins_, 0)));

  sg::GameObject* vehicle = race->currentVehicle();
  // Stays 0 without a vehicle or with a frozen one. The factor 3.6 turns metres per second into
  // km/h, so 20 becomes 72.
  float speed = 0.0f;
  if (vehicle != nullptr)
    if (const auto* kit = vehicle->getComponent<sg::KitCarController>())
      if (const sg::Rigidbody* rb = kit->body(); rb != nullptr && !rb->kinematic())
        speed = rb->velocity().magnitude() * 3.6f;
  setText(Speed, std::to_string(static_cast<int>(std::lround(speed))) + " km/h");

  // Off the road the vehicle is gone at once; into the fire, its own fire starts.
  if (vehicle_ && vehicle == nullptr) crash(crashFlash);
  vehicle_ = vehicle;
  const sg::GameObject* fire = vehicle ? child(*vehicle, "CarFire") : nullptr;
  const auto* flames = fire ? fire->getComponent<sg::ParticleSystem>() : nullptr;
  const bool burning = flames != nullptr && flames->isPlaying();
  // Fires only on the change from not burning to burning; onFire_ is updated afterwards so that
  // the next frame can compare.
  if (burning && !onFire_) crash(fireFlash);
  onFire_ = burning;

  const sg::GameObject* menu = CompleteMenu.get();
  // The finish texts are written once, in the first frame the popup is visible.
  if (menu != nullptr && menu->activeInHierarchy() && !finishShown_) {
    finishShown_ = true;
    setText(FinishTime, stunt::formatRaceTime(finish >= 0.0f ? finish : 0.0f));
    setText(FinishCoins, std::to_string(taken) + " / " + std::to_string(std::max(levelCoins_, 0)));
    // The button's own state tells whether a level follows, as ActiveGameCompletePopUp set it.
    // After level 3 with the button on, the text is "Level 4 unlocked".
    const sg::GameObject* next = NextLevelButton.get();
    if (next != nullptr && next->activeSelf())
      setText(Unlocked, "Level " + std::to_string(race->selectedLevel() + 1) + " unlocked");
    else
      setText(Unlocked, "Every level done");
  }
}
