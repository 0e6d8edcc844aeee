#pragma once
// The main screen's way into the scene-based front end (the stats garage), and its privacy and
// rate links. The links are the game's settings "privacyPolicyLink" and "rateLink" (the store
// page's address prefix, which the application's package identifier completes).
#include "platform/core/component.h"

class MainScene : public sg::Component {
 public:
  void LoadCarSelection();
  void PrivacyPopUp();
  void RateUS();
};
