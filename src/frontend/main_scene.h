#pragma once
// The main screen's way into the scene-based front end (the stats garage), and its privacy and
// rate links: the game's setting "privacypolicy" (which the ad configuration holder AdsIds takes
// too), and the store page prefix "storePagePrefix" followed by the application's package
// identifier as the platform reports it.
#include "platform/core/component.h"

class MainScene : public sg::Component {
 public:
  void LoadCarSelection();
  void PrivacyPopUp();
  void RateUS();
};
