#pragma once
// The ad configuration holder: one object, kept across scene loads, that copies the ad unit ids,
// banner position and store links into class-wide values when it is created, and initialises the
// second ad network. Each value the game's settings file (assets/settings.json) holds under the
// field's own name ("admobBanner", "adsPosition", "moreGames", ...) replaces the scene's.
#include <string>

#include "platform/ads/first_network.h"
#include "platform/core/component.h"

class AdsIds : public sg::Component {
 public:
  std::string admobBanner;
  std::string admobInterstial;
  std::string admobRewarded;
  sg::ads::AdPosition adsPosition = sg::ads::AdPosition::Bottom;
  std::string pyloId;
  std::string moreGames;
  std::string ratesusAndroid;
  std::string privacypolicy;

  // Read by the rest of the game; written by every AdsIds object that is created.
  static std::string admobBan;
  static std::string admobInter;
  static std::string admobReward;
  static sg::ads::AdPosition _adsposition;
  static std::string more_games;
  static std::string rates_us;
  static std::string privacy_policy;

  void awake() override;

 private:
  void takeSettings();
};
