/*
 * Drives the menu's vehicle garage from button names. Browsing moves the static PlayerIndex, shows
 * that mesh and lets showcarINFO() choose the texts and buttons from the stored ownership. Buying
 * hands the price to buyPopUP::PlayerCost and opens the confirmation, which reads PlayerIndex to
 * know what was sold, so the index must stay put until the player answers.
 */
#include "garage/player_selection.h"

#include "frontend/main_menu_screens.h"
#include "frontend/panels.h"
#include "garage/buy_popup.h"
#include "garage/ring.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

int Playerselection::PlayerIndex = 0;

SG_COMPONENT(Playerselection) {
  using P = Playerselection;
  t.staticField("PlayerIndex", &P::PlayerIndex)
      .field("buyButton", &P::buyButton)
      .field("playButton", &P::playButton)
      .field("LevelSelectionParent", &P::LevelSelectionParent)
      .field("buyPopUp", &P::buyPopUp)
      .field("PlayerSelectionMenu", &P::PlayerSelectionMenu)
      .field("MainMenuParent", &P::MainMenuParent)
      .field("UnsufficentCoinsForPlayerselection", &P::UnsufficentCoinsForPlayerselection)
      .field("PlayerMeshObjs", &P::PlayerMeshObjs)
      .field("PlayerNameText", &P::PlayerNameText)
      .field("PlayerPriceDisplayText", &P::PlayerPriceDisplayText)
      .method("OnButtonClick", &P::OnButtonClick)
      .method("showNextcar", &P::showNextcar)
      .method("showPreviouscar", &P::showPreviouscar)
      .method("showcarINFO", &P::showcarINFO)
      .method("purchasePlayer", &P::purchasePlayer);
}

using Screen = MainMenuScreens::MenuScreens;

namespace {
// Vehicles up to this index are remembered under "VehicleIndex" when shown as owned.
constexpr int kLastRememberedVehicle = 2;
}  // namespace

// PlayerIndex selects the row, so the rows must follow the order of PlayerMeshObjs. The price text
// is only displayed; cost is the number compared with the wallet and charged.
const std::vector<Playerselection::Vehicle>& Playerselection::vehicles() {
  static const std::vector<Vehicle> table = {
      {" JET  ::  80km/h", "FREE ", 0}, {" EAGLE  ::  90km/h", "1000 ", 1000}, {" HUNTER  ::  100km/h", "3000 ", 3000},
      {"Name : DDD", "4000 ", 4000},    {"Name : EEE", "5000 ", 5000},         {"Name : FFF", "7000 ", 6000},
  };
  return table;
}

void Playerselection::OnButtonClick(const std::string& ButtonName) {
  if (ButtonName == "Select") {
    menu::click();
    menu::show(PlayerSelectionMenu, false);
    menu::show(LevelSelectionParent, true);
    MainMenuScreens::currentScreen = Screen::LevelSelectionMenu;
  } else if (ButtonName == "Previous") {
    menu::click();
    showPreviouscar();
  } else if (ButtonName == "Next") {
    menu::click();
    showNextcar();
  } else if (ButtonName == "Buy") {
    menu::click();
    purchasePlayer();
    MainMenuScreens::currentScreen = Screen::UnSufficentCoinsMenu;
  } else if (ButtonName == "Back") {
    menu::click();
    menu::show(PlayerSelectionMenu, false);
    menu::show(MainMenuParent, true);
    MainMenuScreens::currentScreen = Screen::mainmenu;
  }
}

void Playerselection::start() {
  // The garage opens on the vehicle it remembers (its index outlives the menu scene), so "Next"
  // and "Buy" act on the vehicle the player sees.
  garage::showOnly(PlayerMeshObjs, PlayerIndex);
  showcarINFO();
}

void Playerselection::showNextcar() { browse(+1); }

void Playerselection::showPreviouscar() { browse(-1); }

// The number of meshes in the scene sets the length of the ring. showcarINFO() comes last because
// it reads the new PlayerIndex.
void Playerselection::browse(int step) {
  PlayerIndex = garage::ringStep(PlayerIndex, step, static_cast<int>(PlayerMeshObjs.size()));
  garage::showOnly(PlayerMeshObjs, PlayerIndex);
  showcarINFO();
}

void Playerselection::showcarINFO() {
  const auto& table = vehicles();
  // An index without a row leaves the texts, the buttons and the remembered vehicle as they were.
  if (PlayerIndex < 0 || PlayerIndex >= static_cast<int>(table.size())) return;
  const Vehicle& v = table[PlayerIndex];
  if (sg::Text* name = PlayerNameText.get()) name->text = v.name;
  if (sg::Text* price = PlayerPriceDisplayText.get()) price->text = v.price;
  // Vehicle 0 needs no stored flag; the others are owned only when their key holds 1, the value
  // the buy popup writes.
  const bool owned = PlayerIndex == 0 || prefs().getInt(keys::isPlayerPurchased(PlayerIndex), 0) == 1;
  if (owned) {
    // The table's price line is already in place, so an owned vehicle replaces it, while vehicle 0
    // keeps "FREE ".
    if (PlayerIndex != 0)
      if (sg::Text* price = PlayerPriceDisplayText.get()) price->text = "UnLocked ";
    menu::show(playButton, true);
    menu::show(buyButton, false);
    // Showing an owned vehicle is enough to remember it, without a press on "Select". Owned index
    // 2 is stored; owned index 3 leaves the earlier value in place.
    if (PlayerIndex <= kLastRememberedVehicle) prefs().setInt(keys::kVehicleIndex, PlayerIndex);
  } else {
    menu::show(buyButton, true);
    menu::show(playButton, false);
  }
}

void Playerselection::purchasePlayer() {
  const auto& table = vehicles();
  // The free vehicle 0 and an index without a row end here, with the panels unchanged.
  if (PlayerIndex < 1 || PlayerIndex >= static_cast<int>(table.size())) return;
  const int price = table[PlayerIndex].cost;
  const TotalCoins* wallet = TotalCoins::Static.get();
  // The exact price is enough: for index 1, 1000 coins open the confirmation, while 999 lead to
  // the shortage popup, as does a missing wallet.
  if (wallet && wallet->totalCoins >= price) {
    // Set before the popup appears, because the popup charges this value without consulting the
    // table.
    buyPopUP::PlayerCost = price;
    menu::show(buyPopUp, true);
  } else {
    menu::show(UnsufficentCoinsForPlayerselection, true);
  }
  // The garage gives way to either popup; the confirmation shows it again when it closes.
  menu::show(PlayerSelectionMenu, false);
}
