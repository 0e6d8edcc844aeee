/*
 * Drives the garage's browsing, purchase and popup handling through button names, then checks
 * panels, labels, saved values and the click count. The fixture fills the components' public
 * fields by hand, so a test has to call openGarage before it uses a member pointer. A purchase
 * runs through two components: Playerselection compares the coins with the cost and opens one of
 * two popups, and buyPopUP then takes the coins and records ownership. The selected index and
 * current screen are static, so they live outside the objects built here. The ring arithmetic is
 * also tested alone, without a scene.
 */
#include "garage/player_selection.h"

#include "frontend/main_menu_screens.h"
#include "frontend/menu_test_support.h"
#include "garage/buy_popup.h"
#include "garage/ring.h"
#include "garage/unsufficent_coins.h"

namespace {

using Screen = MainMenuScreens::MenuScreens;

// The garage panel with its six display objects, the confirmation and both insufficient-coins
// popups, wired as the menu scene wires them.
class GarageFixture : public menu_test::MenuFixture {
 protected:
  // The number of display objects sets the length of the browsing ring. Each call assigns all the
  // pointers again, so a pointer copied before a second call no longer belongs to the current
  // garage.
  void openGarage(int displayObjects = 6) {
    open([this, displayObjects](sg::Scene&) {
      mainMenu = panel("MainMenu", false);
      levels = panel("LevelSelection", false);
      garagePanel = panel("PlayerSelection");
      // The popups are not placed under the garage panel, because the tests expect them visible
      // while that panel is hidden.
      popUp = panel("BuyPopUp", false);
      short_ = panel("UnsufficentCoinsForPlayerselection", false);
      otherShort = panel("UnsufficentCoins", false);
      garage = garagePanel->addComponent<Playerselection>();
      garage->PlayerSelectionMenu = garagePanel;
      garage->MainMenuParent = mainMenu;
      garage->LevelSelectionParent = levels;
      garage->buyPopUp = popUp;
      garage->UnsufficentCoinsForPlayerselection = short_;
      // Select starts shown and Buy hidden, which matches index 0, the free vehicle.
      select = panel("Select", true, garagePanel);
      buy = panel("Buy", false, garagePanel);
      garage->playButton = select;
      garage->buyButton = buy;
      garage->PlayerNameText = label("PlayerName", garagePanel);
      garage->PlayerPriceDisplayText = label("PlayerPrice", garagePanel);
      sg::GameObject* display = panel("Display", true, garagePanel);
      for (int k = 0; k < displayObjects; ++k)
        garage->PlayerMeshObjs.push_back(panel("Player" + std::to_string(k), k == 0, display));
      // The confirmation gets the same Select and Buy objects as the garage, so YES can swap them
      // by itself.
      confirm = popUp->addComponent<buyPopUP>();
      confirm->PlayerSelectionMenuParent = garagePanel;
      confirm->buyPopUpMenuParent = popUp;
      confirm->SelectBtn = select;
      confirm->BuyBtn = buy;
      garageShort = short_->addComponent<UnsufficentCoinsForPlayerselection>();
      garageShort->UnsufficentCoinsForPlayerselectionMenu = short_;
      garageShort->returnToPanel = garagePanel;
      menuShort = otherShort->addComponent<UnsufficentCoinsMenu>();
      menuShort->UnsufficentMenu = otherShort;
    });
  }
  std::string name() { return garage->PlayerNameText->text; }
  std::string price() { return garage->PlayerPriceDisplayText->text; }
  // Returns the index of the single active display, -1 when none is active and -2 when several
  // are. Once at -2 it stays there, so a third active display cannot turn it back into a valid
  // index.
  int shownDisplay() {
    int which = -1;
    for (std::size_t k = 0; k < garage->PlayerMeshObjs.size(); ++k)
      if (garage->PlayerMeshObjs[k]->activeSelf()) which = which == -1 ? static_cast<int>(k) : -2;
    return which;
  }
  // Sets the index to the one before and presses Next, so the garage's own refresh runs instead of
  // being bypassed. For 0 the one before is 5, so this needs the default six displays. Each call
  // also counts as a click.
  void showIndex(int index) {
    Playerselection::PlayerIndex = index - 1 < 0 ? 5 : index - 1;
    garage->OnButtonClick("Next");
  }

  Playerselection* garage = nullptr;
  buyPopUP* confirm = nullptr;
  UnsufficentCoinsForPlayerselection* garageShort = nullptr;
  UnsufficentCoinsMenu* menuShort = nullptr;
  // These have no initial value, unlike the pointers above, and must not be read before
  // openGarage. The underscore in short_ is needed because short is a keyword.
  sg::GameObject *mainMenu, *levels, *garagePanel, *popUp, *short_, *otherShort, *select, *buy;
};

TEST_F(GarageFixture, BrowsingIsARingBothWaysWithTheExactLines) {
  openGarage();
  struct Row {
    const char* name;
    const char* price;
  };
  // The trailing spaces are part of the expected text, since the labels are compared exactly.
  const Row rows[] = {{" JET  ::  80km/h", "FREE "}, {" EAGLE  ::  90km/h", "1000 "}, {" HUNTER  ::  100km/h", "3000 "},
                      {"Name : DDD", "4000 "},       {"Name : EEE", "5000 "},         {"Name : FFF", "7000 "}};
  // Forward round the ring and back to the start.
  for (int step = 1; step <= 6; ++step) {
    garage->OnButtonClick("Next");
    // Step 6 gives 0, so the last pass checks the wrap back to the first vehicle.
    const int k = step % 6;
    EXPECT_EQ(Playerselection::PlayerIndex, k);
    EXPECT_EQ(name(), rows[k].name);
    EXPECT_EQ(price(), rows[k].price);
    EXPECT_EQ(shownDisplay(), k);
    EXPECT_EQ(shown(select), k == 0);
    EXPECT_EQ(shown(buy), k != 0);
  }
  // From index 0, previous shows the last display object.
  garage->OnButtonClick("Previous");
  EXPECT_EQ(Playerselection::PlayerIndex, 5);
  EXPECT_EQ(shownDisplay(), 5);
  // Six presses of Next and one of Previous.
  EXPECT_EQ(clicks(), 7);
}

TEST_F(GarageFixture, TheRingFollowsTheNumberOfDisplayObjects) {
  // Three displays shorten the ring although the vehicle table is longer: Previous takes 0 to 2,
  // and Next takes 2 back to 0.
  openGarage(3);
  garage->OnButtonClick("Previous");
  EXPECT_EQ(Playerselection::PlayerIndex, 2);
  garage->OnButtonClick("Next");
  EXPECT_EQ(Playerselection::PlayerIndex, 0);
}

TEST(GarageRing, EachDirectionWrapsAtItsOwnEndOnly) {
  struct Case {
    int index, step, count, next;
  };
  // Forward, 7 + 1 is 8, beyond a count of 6, so the result is 0. Backward wraps only from 0, so 7
  // gives plain 6.
  const Case cases[] = {
      {0, +1, 6, 1}, {5, +1, 6, 0}, {0, -1, 6, 5},
      {3, -1, 6, 2}, {7, -1, 6, 6},  // an index past the ring (a longer ring earlier): previous is index - 1
      {7, +1, 6, 0},                 // next wraps to the first
      {0, -1, 0, 0},                 // an empty ring stays at 0
      {4, +1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(garage::ringStep(c.index, c.step, c.count), c.next)
        << c.index << (c.step > 0 ? " next" : " previous") << " in " << c.count;
}

TEST_F(GarageFixture, OwnedVehiclesReadUnlockedAndOnlyTheFirstThreeAreRemembered) {
  for (int k = 1; k <= 5; ++k) rt.prefs().setInt("isPlayer" + std::to_string(k) + "Purchased", 1);
  openGarage();
  for (int k : {1, 2, 0, 3, 4, 5}) {
    SCOPED_TRACE(k);
    // Written before each show so that a value left by the previous pass cannot satisfy the check.
    // Index 2 replaces it with 2, while index 3 leaves -1.
    rt.prefs().setInt("VehicleIndex", -1);
    showIndex(k);
    EXPECT_EQ(price(), k == 0 ? "FREE " : "UnLocked ");
    EXPECT_TRUE(shown(select));
    EXPECT_FALSE(shown(buy));
    EXPECT_EQ(rt.prefs().getInt("VehicleIndex", -7), k <= 2 ? k : -1);
  }
  // Anything but exactly 1 is not owned.
  rt.prefs().setInt("isPlayer4Purchased", 2);
  // Ownership is read again on each show: the key was 1 in the loop, and changing it is enough to
  // bring back the price and Buy.
  showIndex(4);
  EXPECT_EQ(price(), "5000 ");
  EXPECT_TRUE(shown(buy));
}

TEST_F(GarageFixture, BuyingWithExactlyThePriceLeavesNothing) {
  struct Case {
    int index;
    int coins;
    bool buys;
  };
  const Case cases[] = {
      {5, 6000, true},  // the sixth vehicle shows 7000 and costs 6000
      {5, 5999, false}, {1, 1000, true}, {1, 999, false}, {3, 4000, true}, {2, -50, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " with " + std::to_string(c.coins));
    // Purchases of earlier cases must go, or the second case would find vehicle 5 already owned.
    rt.prefs().deleteAll();
    openGarage();
    setCoins(c.coins);
    showIndex(c.index);
    garage->OnButtonClick("Buy");
    // The screen value is the same for both popups, so only the panels tell the two outcomes
    // apart.
    EXPECT_EQ(MainMenuScreens::currentScreen, Screen::UnSufficentCoinsMenu);
    EXPECT_FALSE(shown(garagePanel));
    EXPECT_EQ(shown(popUp), c.buys);
    EXPECT_EQ(shown(short_), !c.buys);
    if (!c.buys) {
      EXPECT_EQ(coins(), c.coins);
      garageShort->OnButtonClick("ok");
      EXPECT_FALSE(shown(short_));
      EXPECT_TRUE(shown(garagePanel)) << "closing the popup brings the garage back";
      continue;
    }
    confirm->OnButtonClick("YES");
    // The charge is the cost field, not the displayed price: 6000 coins less 6000 leaves 0 for the
    // sixth vehicle.
    EXPECT_EQ(coins(), c.coins - Playerselection::vehicles()[c.index].cost);
    EXPECT_EQ(rt.prefs().getInt("isPlayer" + std::to_string(c.index) + "Purchased", 0), 1);
    EXPECT_TRUE(shown(garagePanel));
    EXPECT_TRUE(shown(select));
    EXPECT_FALSE(shown(buy));
    EXPECT_FALSE(shown(popUp));
    EXPECT_EQ(price(), Playerselection::vehicles()[c.index].price) << "the line is rewritten only when shown again";
  }
}

TEST_F(GarageFixture, NoChargesNothingAndTheFreeVehicleOpensNothing) {
  openGarage();
  setCoins(5000);
  showIndex(4);
  garage->OnButtonClick("Buy");
  confirm->OnButtonClick("NO");
  EXPECT_EQ(coins(), 5000);
  EXPECT_FALSE(rt.prefs().hasKey("isPlayer4Purchased"));
  EXPECT_TRUE(shown(garagePanel));
  showIndex(0);
  // Set to another value first, so the last check proves that Buy writes the screen even when no
  // popup opens.
  MainMenuScreens::currentScreen = Screen::playerSelectionMenu;
  garage->OnButtonClick("Buy");
  EXPECT_TRUE(shown(garagePanel));
  EXPECT_FALSE(shown(popUp) || shown(short_));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::UnSufficentCoinsMenu);
}

TEST_F(GarageFixture, TheTwoInsufficientCoinsPopupsAnswerDifferentNames) {
  openGarage();
  short_->setActive(true);
  otherShort->setActive(true);
  // Each popup first gets the spelling that the other one accepts, and both must stay open.
  garageShort->OnButtonClick("Ok");
  menuShort->OnButtonClick("ok");
  EXPECT_TRUE(shown(short_));
  EXPECT_TRUE(shown(otherShort));
  garageShort->OnButtonClick("ok");
  menuShort->OnButtonClick("Ok");
  EXPECT_FALSE(shown(short_));
  EXPECT_FALSE(shown(otherShort));
  EXPECT_EQ(clicks(), 2);
}

TEST_F(GarageFixture, SelectAndBackSwitchPanelsAndRecordTheScreen) {
  openGarage();
  garage->OnButtonClick("Select");
  EXPECT_TRUE(shown(levels));
  EXPECT_FALSE(shown(garagePanel));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::LevelSelectionMenu);
  // Select has hidden the garage, so it is shown again to let Back's hiding be seen.
  garagePanel->setActive(true);
  garage->OnButtonClick("Back");
  EXPECT_TRUE(shown(mainMenu));
  EXPECT_FALSE(shown(garagePanel));
  EXPECT_EQ(MainMenuScreens::currentScreen, Screen::mainmenu);
  const int before = clicks();
  // Names match exactly, including case and trailing spaces, and a name that is not recognised
  // does not count as a click.
  for (const char* n : {"next", "BUY", "", "Select "}) garage->OnButtonClick(n);
  confirm->OnButtonClick("yes");
  EXPECT_EQ(clicks(), before);
  EXPECT_EQ(Playerselection::PlayerIndex, 0);
}

}  // namespace
