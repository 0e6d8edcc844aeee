#pragma once
// An interstitial placement: one interstitial-type advertisement when its object starts, in the
// network order of its preference, and on request through PyloAd.
#include "platform/core/component.h"

enum class Adspref { none = 0, admob = 1, pylo = 2, lovin = 3, iron = 4 };

class AdCaller : public sg::Component {
 public:
  Adspref preference = Adspref::none;

  void start() override;
  // The second network's default placement when it is ready, else the first network's loaded
  // interstitial, else nothing. No ad network is reachable in this build, so nothing shows.
  void PyloAd();
  int requests() const { return requests_; }

 private:
  void firstNetworkFirst();
  int requests_ = 0;
};
