/*
 * Sells two upgrades through one routine, buy(), which receives an Upgrade describing the keys,
 * base cost, indicators and label to work on. Levels and next prices live in the preferences, not
 * in the component: start() lights the indicators already earned, and update() rereads the prices
 * each frame. A purchase therefore only has to write the new price and level and light one more
 * indicator.
 */
#include "garage/store_menu.h"

#include "frontend/panels.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

SG_COMPONENT(StoreMenu) {
  using S = StoreMenu;
  t.field("MagnetIndicators", &S::MagnetIndicators)
      .field("multiplierIndicators", &S::multiplierIndicators)
      .field("unSufficentCoinsParent", &S::unSufficentCoinsParent)
      .field("mainMenuParent", &S::mainMenuParent)
      .field("StoreMenuParent", &S::StoreMenuParent)
      .field("magnetCostText", &S::magnetCostText)
      .field("multiplierCostText", &S::multiplierCostText)
      .field("MagnetFull", &S::MagnetFull)
      .field("MultiplayerFull", &S::MultiplayerFull)
      .method("OnButtonClick", &S::OnButtonClick)
      .method("IncraseMagnetPower", &S::IncraseMagnetPower)
      .method("IncraseMultipiler", &S::IncraseMultipiler);
}

namespace {
// Turns on the first `level` indicators (as many as there are, at most).
void showLevels(const std::vector<sg::Handle<sg::GameObject>>& indicators, int level) {
  // Only turns indicators on, so those above the level keep the state they already had. A level of
  // 0 or less lights none.
  for (int i = 0; i < level && i < static_cast<int>(indicators.size()); ++i) menu::show(indicators[i], true);
}
}  // namespace

// The descriptor points at this component's own members, so it must not outlive the component;
// buy() uses it only during the call.
StoreMenu::Upgrade StoreMenu::magnet() {
  return {keys::kMagnetPower, keys::kMagnetCost, keys::kMagnetCostDefault, &MagnetIndicators, &MagnetFull};
}

StoreMenu::Upgrade StoreMenu::multiplier() {
  return {keys::kMultiplier, keys::kMultiplierCost, keys::kMultiplierCostDefault, &multiplierIndicators,
          &MultiplayerFull};
}

void StoreMenu::start() {
  showLevels(MagnetIndicators, prefs().getInt(keys::kMagnetPower, 0));
  showLevels(multiplierIndicators, prefs().getInt(keys::kMultiplier, 0));
}

void StoreMenu::update() {
  // Rereading the key every frame is what makes a new price appear after a purchase, since buy()
  // does not touch the cost texts.
  if (sg::Text* t = magnetCostText.get())
    t->text = std::to_string(prefs().getInt(keys::kMagnetCost, keys::kMagnetCostDefault));
  if (sg::Text* t = multiplierCostText.get())
    t->text = " " + std::to_string(prefs().getInt(keys::kMultiplierCost, keys::kMultiplierCostDefault));
  // Development key, with the developer setting on: while D is held the store is emptied every
  // frame.
  if (services().settings().developerMode() && input().getKey(sg::Key::D)) prefs().deleteAll();
}

void StoreMenu::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName == "Magnet") {
    log().line("Clicked on buy item1");
    IncraseMagnetPower();
    menu::click();
  } else if (ButtonName == "BuyMultiplier") {
    log().line("Clicked on buy item2");
    IncraseMultipiler();
    menu::click();
  } else if (ButtonName == "Back") {
    menu::show(StoreMenuParent, false);
    menu::show(mainMenuParent, true);
    menu::click();
  }
}

void StoreMenu::IncraseMagnetPower() { buy(magnet(), true); }

void StoreMenu::IncraseMultipiler() { buy(multiplier(), false); }

void StoreMenu::buy(const Upgrade& u, bool logEachIndicator) {
  TotalCoins* wallet = TotalCoins::Static.get();
  const int coins = wallet ? wallet->totalCoins : 0;
  const int price = prefs().getInt(u.costKey, u.baseCost);
  const int level = prefs().getInt(u.levelKey, 0);
  // Without a wallet nothing is bought, even at a price of 0. The last level that can be bought
  // from is 3; at 4 or more the "Full" branch is reached whatever the coins.
  if (wallet && coins >= price && level <= kMaxLevel - 1) {
    wallet->SubtractCoins(price);
    // The step is the base cost, so with a base of b the four levels cost b, 2b, 3b and 4b.
    prefs().setInt(u.costKey, progress::saturatedAdd(price, u.baseCost));
    const auto& indicators = *u.indicators;
    for (int i = 0; i < static_cast<int>(indicators.size()); ++i) {
      if (logEachIndicator) log().line("Magnet Power1 " + std::to_string(level));
      // The level read before the purchase is also the position of the next indicator: going from
      // level 2 to 3 lights position 2, the third one. If the list is shorter, the purchase still
      // counts and nothing lights.
      if (i == level) menu::show(indicators[i], true);
    }
    prefs().setInt(u.levelKey, progress::saturatedAdd(level, 1));
  } else if (level < kMaxLevel) {
    menu::show(unSufficentCoinsParent, true);
    menu::show(StoreMenuParent, false);
  } else if (sg::Text* full = u.fullLabel->get()) {
    full->text = "Full";
  }
}
