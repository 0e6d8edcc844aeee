#pragma once
// The main screen of the scene-based front end: the way into the stats garage, and the privacy
// and rate links.
#include <string>

#include "platform/core/component.h"

class MainScene : public sg::Component {
 public:
  // Settings: the privacy-policy document, and the store page prefix that the application's
  // package identifier completes.
  std::string privacyPolicyLink = "https://stuntgame.example/privacy-policy";
  std::string rateLinkPrefix = "https://play.google.com/store/apps/details?id=";

  void LoadCarSelection();
  void PrivacyPopUp();
  void RateUS();
};
