#include "ads/ads_ids.h"

#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/runtime/runtime.h"

std::string AdsIds::admobBan;
std::string AdsIds::admobInter;
std::string AdsIds::admobReward;
sg::ads::AdPosition AdsIds::_adsposition = sg::ads::AdPosition::Bottom;
std::string AdsIds::more_games;
std::string AdsIds::rates_us;
std::string AdsIds::privacy_policy;

SG_COMPONENT(AdsIds) {
  t.field("admobBanner", &AdsIds::admobBanner)
      .field("admobInterstial", &AdsIds::admobInterstial)
      .field("admobRewarded", &AdsIds::admobRewarded)
      .enumField("adsPosition", &AdsIds::adsPosition,
                 {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"})
      .field("pyloId", &AdsIds::pyloId)
      .field("moreGames", &AdsIds::moreGames)
      .field("ratesusAndroid", &AdsIds::ratesusAndroid)
      .field("privacypolicy", &AdsIds::privacypolicy)
      .staticField("admobBan", &AdsIds::admobBan)
      .staticField("admobInter", &AdsIds::admobInter)
      .staticField("admobReward", &AdsIds::admobReward)
      .staticField("more_games", &AdsIds::more_games)
      .staticField("rates_us", &AdsIds::rates_us)
      .staticField("privacy_policy", &AdsIds::privacy_policy);
}

void AdsIds::awake() {
  scenes().dontDestroyOnLoad(gameObject());
  admobBan = admobBanner;
  admobInter = admobInterstial;
  admobReward = admobRewarded;
  _adsposition = adsPosition;
  runtime().secondAdNetwork().initialize(pyloId, false);
  more_games = moreGames;
  rates_us = ratesusAndroid;
  privacy_policy = privacypolicy;
}
