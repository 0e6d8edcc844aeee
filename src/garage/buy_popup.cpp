/*
 * Settles the purchase that the garage has prepared: the price arrives in the static PlayerCost
 * and the vehicle in Playerselection::PlayerIndex, so both must be right before the player
 * answers. Confirming writes the ownership flag, charges the wallet and swaps the buy button for
 * the select button, then the garage panel returns.
 */
#include "garage/buy_popup.h"

#include "frontend/panels.h"
#include "garage/player_selection.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

int buyPopUP::PlayerCost = 0;

SG_COMPONENT(buyPopUP) {
  t.staticField("PlayerCost", &buyPopUP::PlayerCost)
      .field("PlayerSelectionMenuParent", &buyPopUP::PlayerSelectionMenuParent)
      .field("buyPopUpMenuParent", &buyPopUP::buyPopUpMenuParent)
      .field("SelectBtn", &buyPopUP::SelectBtn)
      .field("BuyBtn", &buyPopUP::BuyBtn)
      .method("OnButtonClick", &buyPopUP::OnButtonClick);
}

void buyPopUP::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName == "YES") {
    TotalCoins* wallet = TotalCoins::Static.get();
    if (!wallet) {
      // Without a wallet the price cannot be taken: the vehicle is not handed out either.
      log().line("Buy: no coin wallet in the scene, nothing bought");
      // Nothing has changed yet, so the popup stays open and NO still leads back.
      return;
    }
    prefs().setInt(keys::isPlayerPurchased(Playerselection::PlayerIndex), 1);
    wallet->SubtractCoins(PlayerCost);
    // Playerselection sets its buttons on start and on browsing, neither of which happens here, so
    // the popup switches them itself.
    menu::show(SelectBtn, true);
    menu::show(BuyBtn, false);
    menu::show(PlayerSelectionMenuParent, true);
    menu::show(buyPopUpMenuParent, false);
    menu::click();
  } else if (ButtonName == "NO") {
    menu::click();
    menu::show(PlayerSelectionMenuParent, true);
    menu::show(buyPopUpMenuParent, false);
  }
}
