#pragma once
// The checkpoint race's heads-up display and finish, drawn only: the race clock (standing still
// from the finish line on), the vehicle's speed and the coins taken out of the level's; on the
// level-complete popup the time, the coins and what the finish opened. The moments that matter
// show too: leaving the road or driving into fire flashes the screen, shakes the view and plays
// the hit, and a coin sparkles where it was taken. It reads the race and changes nothing of it.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/scene3d/components.h"
#include "platform/ui/widgets.h"

class RaceHud : public sg::Component {
 public:
  sg::Handle<sg::Text> Clock;
  sg::Handle<sg::Text> Speed;
  sg::Handle<sg::Text> Coins;
  sg::Handle<sg::Text> FinishTime;
  sg::Handle<sg::Text> FinishCoins;
  sg::Handle<sg::Text> Unlocked;
  sg::Handle<sg::GameObject> CompleteMenu;  // the level-complete popup
  sg::Handle<sg::GameObject> NextLevelButton;
  sg::Handle<sg::ViewEffects> view;
  sg::Handle<sg::ParticleSystem> coinSparkle;
  sg::Handle<sg::AudioSource> HitSound;
  sg::Vector3 fireFlash{1.0f, 0.45f, 0.1f};
  sg::Vector3 crashFlash{1.0f, 1.0f, 1.0f};

  void lateUpdate() override;

 private:
  struct Coin {
    sg::Handle<sg::GameObject> object;
    sg::Vector3 at;
  };
  void watchCoins();
  void crash(const sg::Vector3& color);

  std::vector<Coin> coins_;
  int levelCoins_ = -1;
  sg::Handle<sg::GameObject> track_;
  sg::Handle<sg::GameObject> vehicle_;
  bool onFire_ = false;
  bool finishShown_ = false;
};
