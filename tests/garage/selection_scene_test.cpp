/*
 * Plays the CarSelection scene through its buttons and checks the labels, stat bars, displayed
 * car, stored values and scene changes. Browsing moves a static index, Buy leads to the
 * confirmation or the insufficient-coins popup, YES records ownership and takes the coins, and
 * Select stores the car and moves on to level selection. Because the index is static, entering the
 * scene again opens on the vehicle left there before.
 */
#include "garage/selection_scene.h"

#include <gtest/gtest.h>

#include "garage/buy_popup.h"
#include "garage/garage_test_support.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

namespace {

struct StatsGarage : garage_test::SceneFixture {
  const std::string panel = "Canvas/PlayerSelectionMenu/";
  // Coins are stored before the load, so the scene already finds them when it starts.
  void enter(int coins = 0) {
    rt().prefs().setInt(keys::kTotalCoins, coins);
    load("CarSelection");
  }
  void expectShows(int index, const char* name, float power, float suspension, float grip, float torque,
                   const char* price) {
    EXPECT_EQ(SelectionScene::PlayerIndex, index);
    EXPECT_EQ(text(panel + "CarName"), name);
    EXPECT_FLOAT_EQ(fill(panel + "PowerBar"), power);
    EXPECT_FLOAT_EQ(fill(panel + "SuspensionBar"), suspension);
    EXPECT_FLOAT_EQ(fill(panel + "GripBar"), grip);
    EXPECT_FLOAT_EQ(fill(panel + "TorqueBar"), torque);
    EXPECT_EQ(text(panel + "CarPrice"), price);
    // Cars are named from 1 and the index counts from 0, so index 4 must show Car5 and hide the
    // other four.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(shown("Showroom/Car" + std::to_string(k + 1)), k == index);
    // The displayed vehicle is stored even when it is not owned. The default of -1 makes a missing
    // key fail for index 0 too.
    EXPECT_EQ(rt().prefs().getInt(keys::kVehicleIndex, -1), index);
  }
};

TEST_F(StatsGarage, BrowsingIsARingFilledFromTheTables) {
  enter();
  // Entering the scene marks the first vehicle as owned, which is why it offers Select despite its
  // price line.
  EXPECT_EQ(rt().prefs().getInt(keys::isPlayerPurchased(0), 0), 1);
  click("Previous");
  expectShows(4, "Car5", 0.95f, 0.85f, 0.87f, 0.92f, "800 $");
  EXPECT_TRUE(shown(panel + "Buy"));
  EXPECT_FALSE(shown(panel + "Select"));
  click("Next");
  expectShows(0, "Car1", 0.2f, 0.25f, 0.17f, 0.22f, "300 $");
  EXPECT_TRUE(shown(panel + "Select"));
  EXPECT_FALSE(shown(panel + "Buy"));
  click("Next");
  click("Next");
  expectShows(2, "Car3", 0.55f, 0.49f, 0.41f, 0.56f, "525 $");
}

TEST_F(StatsGarage, TheWalletDecidesBetweenTheConfirmationAndTheInsufficientCoinsPopup) {
  enter(999);
  click("Next");  // Car2, shown at 400 $ but charged 1000
  EXPECT_EQ(text(panel + "CarPrice"), "400 $");
  click("Buy");
  EXPECT_TRUE(shown("Canvas/UnsufficentCoins"));
  EXPECT_FALSE(shown("Canvas/BuyPopUp"));
  EXPECT_FALSE(shown("Canvas/PlayerSelectionMenu"));
  // A refused purchase must not leave a cost behind for the confirmation.
  EXPECT_EQ(buyPopUP::PlayerCost, 0);
  // Closing it brings the garage back.
  click("ok");
  EXPECT_FALSE(shown("Canvas/UnsufficentCoins"));
  EXPECT_TRUE(shown("Canvas/PlayerSelectionMenu"));
  EXPECT_EQ(rt().prefs().getInt(keys::kTotalCoins, 0), 999);

  enter(1000);
  EXPECT_EQ(SelectionScene::PlayerIndex, 1);   // the index lasts for the run
  EXPECT_EQ(text(panel + "CarName"), "Car2");  // and the garage opens on that vehicle
  EXPECT_TRUE(shown(panel + "Buy"));
  click("Previous");
  click("Next");
  click("Buy");
  EXPECT_TRUE(shown("Canvas/BuyPopUp"));
  // The amount to charge reaches the confirmation through this static field, and it is the real
  // cost, not the 400 on the label.
  EXPECT_EQ(buyPopUP::PlayerCost, 1000);
  click("NO");
  EXPECT_TRUE(shown("Canvas/PlayerSelectionMenu"));
  // NO leaves the vehicle unowned and the coins untouched, so the next Buy can still succeed with
  // exactly 1000.
  EXPECT_EQ(rt().prefs().getInt(keys::isPlayerPurchased(1), 0), 0);
  click("Buy");
  click("YES");
  EXPECT_EQ(rt().prefs().getInt(keys::isPlayerPurchased(1), 0), 1);
  EXPECT_EQ(rt().prefs().getInt(keys::kTotalCoins, 0), 0);
  // The balance exists both in the store and in this object, and both must drop to 0 together.
  EXPECT_EQ(TotalCoins::Static->totalCoins, 0);
  EXPECT_TRUE(shown(panel + "Select"));
  EXPECT_FALSE(shown(panel + "Buy"));
  EXPECT_FALSE(shown("Canvas/BuyPopUp"));
}

TEST_F(StatsGarage, BuyOnTheFreeVehicleOpensNothing) {
  enter(5000);
  click("Buy");  // the scene hides Buy for the free vehicle; the handler ignores it anyway
  SelectionScene* garage = rt().scenes().findObjectOfType<SelectionScene>();
  garage->OnButtonClick("Buy");
  EXPECT_FALSE(shown("Canvas/BuyPopUp"));
  EXPECT_FALSE(shown("Canvas/UnsufficentCoins"));
  EXPECT_TRUE(shown("Canvas/PlayerSelectionMenu"));
  garage->OnButtonClick("buy");  // names compare exactly
  EXPECT_FALSE(shown("Canvas/BuyPopUp"));
}

TEST_F(StatsGarage, OwnershipIsSharedWithThePlayerGarageKeys) {
  rt().prefs().setInt(keys::isPlayerPurchased(3), 1);  // bought in the other garage
  enter();
  // Three steps from index 0 reach index 3, the vehicle whose key was set. The next one has no key
  // and must offer Buy.
  for (int k = 0; k < 3; ++k) click("Next");
  EXPECT_TRUE(shown(panel + "Select"));
  EXPECT_FALSE(shown(panel + "Buy"));
  click("Next");
  EXPECT_TRUE(shown(panel + "Buy"));
}

TEST_F(StatsGarage, TheGarageOpensOnTheVehicleItRemembersAndSelectStoresIt) {
  // Left on an unowned vehicle in an earlier visit of this run: it is shown with its buy
  // button, so Select cannot race it unpaid.
  SelectionScene::PlayerIndex = 4;
  enter();
  expectShows(4, "Car5", 0.95f, 0.85f, 0.87f, 0.92f, "800 $");
  EXPECT_FALSE(shown(panel + "Select"));
  EXPECT_TRUE(shown(panel + "Buy"));
  EXPECT_EQ(rt().prefs().getInt(keys::kVehicleIndex, -1), 4);

  rt().prefs().setInt(keys::isPlayerPurchased(3), 1);
  // Set before entering, because the scene takes its starting vehicle from this index.
  SelectionScene::PlayerIndex = 3;
  enter();
  click("Select");
  // The car is stored by its index from 0, unlike the level choice, which is stored from 1.
  EXPECT_EQ(rt().prefs().getInt(keys::kSelectedCar, -1), 3);
  EXPECT_EQ(rt().scenes().activeSceneName(), "LevelSelection");
}

TEST_F(StatsGarage, BackGoesToTheMainMenu) {
  enter();
  click("Back");
  EXPECT_EQ(rt().scenes().activeSceneName(), "MainMenu");
}

}  // namespace
