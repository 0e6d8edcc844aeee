#pragma once
// The upgrade store of the one-scene menu: magnet power and coin multiplier, four levels each,
// bought one at a time at a price that rises by the same step after every purchase.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"

class StoreMenu : public sg::Component {
 public:
  static constexpr int kMaxLevel = 4;

  std::vector<sg::Handle<sg::GameObject>> MagnetIndicators;
  std::vector<sg::Handle<sg::GameObject>> multiplierIndicators;
  sg::Handle<sg::GameObject> unSufficentCoinsParent;
  sg::Handle<sg::GameObject> mainMenuParent;
  sg::Handle<sg::GameObject> StoreMenuParent;
  sg::Handle<sg::Text> magnetCostText;
  sg::Handle<sg::Text> multiplierCostText;
  sg::Handle<sg::Text> MagnetFull;
  sg::Handle<sg::Text> MultiplayerFull;

  void start() override;
  void update() override;

  // "Magnet", "BuyMultiplier", "Back"; any other name does nothing.
  void OnButtonClick(const std::string& ButtonName);
  void IncraseMagnetPower();
  void IncraseMultipiler();

 private:
  // One upgrade: its keys, its base price and step, its indicators and its "Full" label.
  struct Upgrade {
    std::string_view levelKey;
    std::string_view costKey;
    int baseCost;
    std::vector<sg::Handle<sg::GameObject>>* indicators;
    sg::Handle<sg::Text>* fullLabel;
  };
  // Buys the next level when the wallet holds its price and a level is left; otherwise opens the
  // insufficient-coins popup, or shows "Full" once all four levels are owned.
  void buy(const Upgrade& u, bool logEachIndicator);
  Upgrade magnet();
  Upgrade multiplier();
};
