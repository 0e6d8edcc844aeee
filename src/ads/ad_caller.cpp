#include "ads/ad_caller.h"

#include "ads/admob_intilization.h"
#include "platform/ads/second_network.h"
#include "platform/core/services.h"
#include "platform/core/type_registry.h"

SG_COMPONENT(AdCaller) {
  // A number outside the preferences is kept, and the placement then shows nothing.
  t.openEnumField("preference", &AdCaller::preference, {"none", "admob", "pylo", "lovin", "iron"})
      .method("PyloAd", &AdCaller::PyloAd);
}

void AdCaller::start() {
  switch (preference) {
    case Adspref::admob:
      AdmobAd();
      break;
    case Adspref::pylo:
      PyloAd();
      break;
    case Adspref::lovin:
      LovinAd();
      break;
    case Adspref::iron:
      IronSourceAd();
      break;
    default:
      break;  // none, or a value outside the preferences: nothing
  }
}

void AdCaller::PyloAd() {
  ++requests_;
  sg::ads::SecondAdNetwork* second = services().find<sg::ads::SecondAdNetwork>();
  if (second && second->isReady()) {
    // The first network is not asked, so no interstitial load starts.
    second->show();
    return;
  }
  if (!ads::firstNetworkService(*this, "PyloAd")) return;
  // Asking starts a new interstitial load when none is loaded, ready for a later placement.
  if (AdmobIntilization::HasAdmobInterstialAvaible()) AdmobIntilization::ShowInterstialAd();
}

void AdCaller::firstNetworkFirst(const char* what) {
  ++requests_;
  if (!ads::firstNetworkService(*this, what)) return;
  if (AdmobIntilization::HasAdmobInterstialAvaible()) {
    AdmobIntilization::ShowInterstialAd();
    return;
  }
  sg::ads::SecondAdNetwork* second = services().find<sg::ads::SecondAdNetwork>();
  if (second && second->isReady()) second->show();
}

void AdCaller::AdmobAd() { firstNetworkFirst("AdmobAd"); }
void AdCaller::LovinAd() { firstNetworkFirst("LovinAd"); }
void AdCaller::IronSourceAd() { firstNetworkFirst("IronSourceAd"); }
