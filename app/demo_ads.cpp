/*
 * Turns the ad ledger's running totals into news: report subtracts the counts kept in seen_, so a
 * kind that went from 2 to 5 since the last call prints with "x3".
 */
#include "app/demo_ads.h"

#include <ostream>

#include "platform/ads_simulated/simulated_ads.h"
#include "platform/runtime/runtime.h"

namespace app {

void AdsWatch::report(sg::Runtime& rt, const std::string& moment, std::ostream& out) {
  const sg::ads::AdLedger& ledger = rt.simulatedAds().ledger();
  std::string shown;
  for (const auto& [kind, count] : ledger.shown) {
    const int fresh = count - seen_[kind];
    if (fresh <= 0) continue;
    seen_[kind] = count;
    if (!shown.empty()) shown += ", ";
    shown += kind;
    if (fresh > 1) shown += " x" + std::to_string(fresh);
  }
  if (!shown.empty()) out << "  ads at " << moment << ": " << shown << "\n";
}

}  // namespace app
