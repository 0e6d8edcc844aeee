#pragma once
// The coin wallet: every addition and spend of "TotalCoins" goes through TotalCoins.Static.
#include "platform/core/component.h"
#include "platform/ui/widgets.h"

class TotalCoins : public sg::Component {
 public:
  static sg::Handle<TotalCoins> Static;

  sg::Handle<sg::Text> TotalCoinstext;
  int totalCoins = 0;

  void start() override;
  void update() override;

  void UpdateCoins();
  void AddCoins(int AddingCoins);
  void SubtractCoins(int SubtractingCoins);
  int getCoinCount();
  void ClearCoins();
};

namespace progress {
// A balance or counter moved by `delta`, held inside the 32-bit range instead of wrapping round.
int saturatedAdd(int balance, long long delta);
}  // namespace progress
