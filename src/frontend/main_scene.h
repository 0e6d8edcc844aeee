#pragma once
// The main screen's way into the scene-based front end (the stats garage), and its privacy and
// rate links. The links are the game's settings "privacypolicy" and "ratesusAndroid", the ones
// the ad configuration holder AdsIds takes too.
#include "platform/core/component.h"

class MainScene : public sg::Component {
 public:
  void LoadCarSelection();
  void PrivacyPopUp();
  void RateUS();
};
