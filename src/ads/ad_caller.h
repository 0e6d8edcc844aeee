#pragma once
// The interstitial placement: shows one interstitial-type advertisement, trying the two ad
// networks in an order fixed by its preference. An object carrying it asks once, before its first
// frame; the race popups ask again through PyloAd.
#include <cstdint>

#include "platform/core/component.h"

enum class Adspref : int32_t { none = 0, admob = 1, pylo = 2, lovin = 3, iron = 4 };

class AdCaller : public sg::Component {
 public:
  Adspref preference = Adspref::none;

  void start() override;
  // Second network first, then the first network. Shows nothing when neither has one ready.
  void PyloAd();
  // How many advertisements this placement asked for, shown or not.
  int requests() const { return requests_; }

 private:
  // First network first, then the second network's default placement.
  void AdmobAd();
  void LovinAd();
  void IronSourceAd();
  void firstNetworkFirst(const char* what);
  int requests_ = 0;
};
