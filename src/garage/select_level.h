#pragma once
// The level select of the scene-based front end: one button per race level, open when its
// unlock key holds the unlocked marker; choosing one stores its level number and starts the race.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class SelectLevel : public sg::Component {
 public:
  std::vector<sg::Handle<sg::GameObject>> Level;  // list position 0 is level 1
  sg::Handle<sg::AudioSource> BtnClick;

  void start() override;
  void OnClickBackBtn();

 private:
  void OnClickLevel(int LevelNo);
  int positionOf(const sg::GameObject* button) const;
  void click();
};
