#pragma once
// A locked item answers a press: the click plays and the item gives a short shake, so the player
// sees that it is locked. The shake only draws: it moves the object's local position, which only
// the screen layout reads, and it ends where it began.
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/math/vector3.h"

class LockedPress : public sg::Component {
 public:
  // The lock cover whose being shown means locked; unset, this object is the lock itself.
  sg::Handle<sg::GameObject> lock;
  // The screen's own click; unset, the sound controller's click.
  sg::Handle<sg::AudioSource> clickSound;
  float seconds = 0.35f;

  void start() override;
  void update() override;
  void onDisable() override;
  // The press: shakes and clicks while locked, nothing once open.
  void Press();
  bool shaking() const { return left_ > 0; }

 private:
  bool locked() const;
  float left_ = 0;
  double endsAt_ = 0;  // unscaled time: a lock shakes also in a paused menu
  sg::Vector3 rest_;
};
