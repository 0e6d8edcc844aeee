/*
 * Publishes a scene object's ad ids, banner position and links as class-wide values. awake() lets
 * the game's settings replace the object's fields, keeps the object across scene loads, copies the
 * fields out and initialises the second network if there is one. AdmobIntilization reads the
 * published ids and position when it requests ads, so awake() has to come before those requests.
 */
#include "ads/ads_ids.h"

#include <iterator>
#include <utility>

#include "platform/ads/second_network.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"

std::string AdsIds::admobBan;
std::string AdsIds::admobInter;
std::string AdsIds::admobReward;
sg::ads::AdPosition AdsIds::_adsposition = sg::ads::AdPosition::Bottom;
std::string AdsIds::more_games;
std::string AdsIds::rates_us;
std::string AdsIds::privacy_policy;

namespace {
// The order must match the enumerators of sg::ads::AdPosition, because an index into this table is
// cast to that type and back. The registry uses the same names for both position fields.
const char* const kPositions[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
}  // namespace

SG_COMPONENT(AdsIds) {
  t.field("admobBanner", &AdsIds::admobBanner)
      .field("admobInterstial", &AdsIds::admobInterstial)
      .field("admobRewarded", &AdsIds::admobRewarded)
      .enumField("adsPosition", &AdsIds::adsPosition, {std::begin(kPositions), std::end(kPositions)})
      .field("pyloId", &AdsIds::pyloId)
      .field("moreGames", &AdsIds::moreGames)
      .field("ratesusAndroid", &AdsIds::ratesusAndroid)
      .field("privacypolicy", &AdsIds::privacypolicy)
      .staticField("admobBan", &AdsIds::admobBan)
      .staticField("admobInter", &AdsIds::admobInter)
      .staticField("admobReward", &AdsIds::admobReward)
      .staticEnumField("_adsposition", &AdsIds::_adsposition, {std::begin(kPositions), std::end(kPositions)})
      .staticField("more_games", &AdsIds::more_games)
      .staticField("rates_us", &AdsIds::rates_us)
      .staticField("privacy_policy", &AdsIds::privacy_policy)
      .classWide(&AdsIds::_adsposition);
}

void AdsIds::takeSettings() {
  const sg::Settings& settings = services().settings();
  const std::pair<const char*, std::string*> texts[] = {
      {"admobBanner", &admobBanner},     {"admobInterstial", &admobInterstial},
      {"admobRewarded", &admobRewarded}, {"pyloId", &pyloId},
      {"moreGames", &moreGames},         {"ratesusAndroid", &ratesusAndroid},
      {"privacypolicy", &privacypolicy}};
  // The table holds pointers to this object's members, so a new text setting needs one more entry
  // and no further code.
  for (const auto& [name, field] : texts)
    if (settings.has(name)) *field = settings.get(name);
  if (!settings.has("adsPosition")) return;
  const std::string position = settings.get("adsPosition");
  for (std::size_t k = 0; k < std::size(kPositions); ++k)
    if (position == kPositions[k]) {
      // "TopRight" matches at index 3, so the position becomes the enumerator with value 3.
      adsPosition = static_cast<sg::ads::AdPosition>(k);
      return;
    }
  // The comparison is exact, so "bottom" in lower case also ends here and the scene's position is
  // kept.
  log().line("AdsIds: the setting adsPosition \"" + position + "\" is no banner position; the banner stays " +
             kPositions[static_cast<int>(adsPosition)]);
}

void AdsIds::awake() {
  // Must come first: the copies and the second network's initialisation below use the fields, and
  // a setting applied later would not reach them.
  takeSettings();
  scenes().dontDestroyOnLoad(gameObject());
  admobBan = admobBanner;
  admobInter = admobInterstial;
  admobReward = admobRewarded;
  _adsposition = adsPosition;
  // pyloId has no class-wide copy; this call is where it is used.
  if (auto* second = services().find<sg::ads::SecondAdNetwork>()) second->initialize(pyloId, false);
  more_games = moreGames;
  rates_us = ratesusAndroid;
  privacy_policy = privacypolicy;
}
