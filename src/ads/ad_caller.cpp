#include "ads/ad_caller.h"

#include "platform/core/type_registry.h"

SG_COMPONENT(AdCaller) {
  t.enumField("preference", &AdCaller::preference, {"none", "admob", "pylo", "lovin", "iron"})
      .method("PyloAd", &AdCaller::PyloAd);
}

void AdCaller::start() {
  switch (preference) {
    case Adspref::admob:
    case Adspref::lovin:
    case Adspref::iron:
      firstNetworkFirst();
      break;
    case Adspref::pylo:
      PyloAd();
      break;
    case Adspref::none:
      break;
  }
}

void AdCaller::PyloAd() {
  // Neither network has anything ready: the request shows nothing and the game goes on.
  ++requests_;
}

void AdCaller::firstNetworkFirst() { ++requests_; }
