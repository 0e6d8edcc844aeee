/*
 * Drives the garage panel and its purchase popup around one shared index, PlayerIndex. Browsing
 * moves the index and passes it to ActiveCar, which swaps the displayed object, refills the texts
 * and bars through ShowInfo and stores the index. A purchase takes two steps in two components:
 * purchasePlayer leaves the price in buyPopUP::PlayerCost and opens the popup, then
 * SelectionBuyPopUp answers YES by recording the vehicle at PlayerIndex and taking that price from
 * the wallet. The popup therefore relies on purchasePlayer having run for the same index.
 */
#include "garage/selection_scene.h"

#include "garage/buy_popup.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

int SelectionScene::PlayerIndex = 0;

// Declared a friend by SelectionScene, which is what lets it name the private stat, price and name
// tables.
struct SelectionSceneRegistration {
  static void describe(sg::TypeBuilder<SelectionScene>& t) {
    t.field("buyButton", &SelectionScene::buyButton)
        .field("playButton", &SelectionScene::playButton)
        .field("buyPopUp", &SelectionScene::buyPopUp)
        .field("PlayerSelectionMenu", &SelectionScene::PlayerSelectionMenu)
        .field("UnsufficentCoinsForPlayerselection", &SelectionScene::UnsufficentCoinsForPlayerselection)
        .field("PlayerMeshObjs", &SelectionScene::PlayerMeshObjs)
        .field("CarName", &SelectionScene::CarName)
        .field("CarPrice", &SelectionScene::CarPrice)
        .field("_Power", &SelectionScene::_Power)
        .field("_Suspension", &SelectionScene::_Suspension)
        .field("_Grip", &SelectionScene::_Grip)
        .field("_Torque", &SelectionScene::_Torque)
        .field("Power", &SelectionScene::Power)
        .field("Suspension", &SelectionScene::Suspension)
        .field("Grip", &SelectionScene::Grip)
        .field("Torque", &SelectionScene::Torque)
        .field("Price", &SelectionScene::Price)
        .field("Name", &SelectionScene::Name)
        .staticField("PlayerIndex", &SelectionScene::PlayerIndex)
        .method("OnButtonClick", &SelectionScene::OnButtonClick)
        .method("showNextcar", &SelectionScene::showNextcar)
        .method("showPreviouscar", &SelectionScene::showPreviouscar)
        .method("ActiveCar", &SelectionScene::ActiveCar)
        .method("ShowInfo", &SelectionScene::ShowInfo)
        .method("purchasePlayer", &SelectionScene::purchasePlayer);
  }
};

SG_COMPONENT(SelectionScene) { SelectionSceneRegistration::describe(t); }

SG_COMPONENT(SelectionBuyPopUp) {
  t.field("PlayerSelectionMenuParent", &SelectionBuyPopUp::PlayerSelectionMenuParent)
      .field("buyPopUpMenuParent", &SelectionBuyPopUp::buyPopUpMenuParent)
      .field("SelectBtn", &SelectionBuyPopUp::SelectBtn)
      .field("BuyBtn", &SelectionBuyPopUp::BuyBtn)
      .field("UnsufficentCoinsMenu", &SelectionBuyPopUp::UnsufficentCoinsMenu)
      .method("OnButtonClick", &SelectionBuyPopUp::OnButtonClick);
}

namespace {
void show(const sg::Handle<sg::GameObject>& h, bool on) {
  if (sg::GameObject* o = h.get()) o->setActive(on);
}

// Coins charged, by vehicle index: index 2 costs 3000. ShowInfo prints the separate Price strings,
// so a change here does not alter the label. purchasePlayer admits only indexes 1 to 4, so a
// longer table needs that range widened too.
constexpr int kChargedPrices[] = {0, 1000, 3000, 4000, 5000};
}  // namespace

int SelectionScene::chargedPrice(int index) {
  return index > 0 && index < static_cast<int>(std::size(kChargedPrices)) ? kChargedPrices[index] : 0;
}

void SelectionScene::start() {
  // Has to come before ActiveCar: ShowInfo reads this key to choose between the play and buy
  // buttons, and the free vehicle must count as owned.
  prefs().setInt(keys::isPlayerPurchased(0), 1);
  // The garage opens on the vehicle it remembers (its index outlives the scene), so that Select
  // and Buy act on the vehicle the player sees.
  if (PlayerIndex >= 0 && PlayerIndex < static_cast<int>(PlayerMeshObjs.size())) ActiveCar(PlayerIndex);
}

void SelectionScene::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName == "Select") {
    // Stored before the scene change. Browsing writes a different key, kVehicleIndex, so looking
    // at a vehicle does not select it.
    prefs().setInt(keys::kSelectedCar, PlayerIndex);
    scenes().loadScene("LevelSelection");
  } else if (ButtonName == "Previous") {
    showPreviouscar();
  } else if (ButtonName == "Next") {
    showNextcar();
  } else if (ButtonName == "Buy") {
    purchasePlayer();
  } else if (ButtonName == "Back") {
    scenes().loadScene("MainMenu");
  }
}

void SelectionScene::showNextcar() {
  if (PlayerMeshObjs.empty()) return;  // no ring to browse
  PlayerIndex += 1;
  // With five objects, index 4 becomes 5, which is past the last position 4, and wraps to 0.
  if (PlayerIndex > static_cast<int>(PlayerMeshObjs.size()) - 1) PlayerIndex = 0;
  ActiveCar(PlayerIndex);
}

void SelectionScene::showPreviouscar() {
  if (PlayerMeshObjs.empty()) return;
  PlayerIndex -= 1;
  // Stepping back from 0 gives -1, which becomes the last position, 4 with five objects.
  if (PlayerIndex < 0) PlayerIndex = static_cast<int>(PlayerMeshObjs.size()) - 1;
  ActiveCar(PlayerIndex);
}

void SelectionScene::ActiveCar(int carIndex) {
  // Hides everything before showing one, so an object listed twice still ends up visible when
  // either of its positions is chosen.
  for (const auto& h : PlayerMeshObjs) show(h, false);
  if (carIndex >= 0 && carIndex < static_cast<int>(PlayerMeshObjs.size()))
    show(PlayerMeshObjs[static_cast<std::size_t>(carIndex)], true);
  ShowInfo(carIndex);
  prefs().setInt(keys::kVehicleIndex, carIndex);
}

void SelectionScene::ShowInfo(int CarIndex) {
  // Gives the table's entry for this vehicle, or null when the index lies outside that table.
  const auto in = [CarIndex](const std::vector<std::string>& table) -> const std::string* {
    return CarIndex >= 0 && CarIndex < static_cast<int>(table.size()) ? &table[static_cast<std::size_t>(CarIndex)]
                                                                      : nullptr;
  };
  // All six tables are checked before any widget is touched, so a missing entry leaves the
  // previous vehicle's details whole instead of mixing two vehicles.
  if (!in(Name) || !in(Power) || !in(Suspension) || !in(Grip) || !in(Torque) || !in(Price)) {
    log().line("SelectionScene: no vehicle " + std::to_string(CarIndex) + " in the tables");
    return;
  }
  if (sg::Text* t = CarName.get()) t->text = *in(Name);
  const auto fill = [](const sg::Handle<sg::Image>& bar, const std::string& value) {
    if (sg::Image* img = bar.get()) img->setFillAmount(sg::parseFloatText(value));
  };
  fill(_Power, *in(Power));
  fill(_Suspension, *in(Suspension));
  fill(_Grip, *in(Grip));
  fill(_Torque, *in(Torque));
  if (sg::Text* t = CarPrice.get()) t->text = *in(Price) + " $";
  const bool owned = prefs().getInt(keys::isPlayerPurchased(CarIndex), 0) == 1;
  show(playButton, owned);
  show(buyButton, !owned);
}

void SelectionScene::purchasePlayer() {
  // Index 0 is the free vehicle and has nothing to buy.
  if (PlayerIndex < 1 || PlayerIndex > 4) return;
  const int price = chargedPrice(PlayerIndex);
  const TotalCoins* wallet = TotalCoins::Static.get();
  // A missing wallet counts as no coins; as every price for indexes 1 to 4 is above zero, that
  // leads to the insufficient-coins panel. Exactly the price is enough: 3000 coins buy index 2.
  const int coins = wallet ? wallet->totalCoins : 0;
  if (coins >= price) {
    buyPopUP::PlayerCost = price;
    show(buyPopUp, true);
  } else {
    show(UnsufficentCoinsForPlayerselection, true);
  }
  show(PlayerSelectionMenu, false);
}

// YES without a wallet returns before anything is recorded, and the popup stays open. After a
// purchase the two buttons are switched directly because ShowInfo is not run again here. "NO"
// closes the confirmation, and "ok" closes the insufficient-coins panel.
void SelectionBuyPopUp::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName == "YES") {
    TotalCoins* wallet = TotalCoins::Static.get();
    if (wallet == nullptr) {
      log().line("SelectionBuyPopUp: no coin wallet in the scene; nothing bought");
      return;
    }
    prefs().setInt(keys::isPlayerPurchased(SelectionScene::PlayerIndex), 1);
    wallet->SubtractCoins(buyPopUP::PlayerCost);
    show(SelectBtn, true);
    show(BuyBtn, false);
    show(PlayerSelectionMenuParent, true);
    show(buyPopUpMenuParent, false);
  } else if (ButtonName == "NO") {
    show(PlayerSelectionMenuParent, true);
    show(buyPopUpMenuParent, false);
  } else if (ButtonName == "ok") {
    show(UnsufficentCoinsMenu, false);
    show(PlayerSelectionMenuParent, true);
  }
}
