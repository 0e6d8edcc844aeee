/*
 * Tests the store's two upgrades, magnet and multiplier, through their button names, and checks
 * coins, stored levels, indicators and labels. A purchase has three outcomes: a full upgrade
 * answers Full, a short wallet swaps the store for the popup, and otherwise coins are taken and
 * the level and next price rise. Levels, prices and coins live in the preferences, so a test can
 * set them before openStore. The last tests cover the developer reset key and the Back button.
 */
#include "garage/store_menu.h"

#include "frontend/menu_test_support.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"

namespace {

class StoreFixture : public menu_test::MenuFixture {
 protected:
  // Call this once per test: the indicator vectors are only appended to, so a second call would
  // leave eight entries in each.
  void openStore() {
    open([this](sg::Scene&) {
      mainMenu = panel("MainMenu", false);
      storePanel = panel("Store");
      popUp = panel("UnsufficentCoins", false);
      store = storePanel->addComponent<StoreMenu>();
      store->StoreMenuParent = storePanel;
      store->mainMenuParent = mainMenu;
      store->unSufficentCoinsParent = popUp;
      for (int k = 0; k < 4; ++k) {
        magnets.push_back(panel("M" + std::to_string(k), false, storePanel));
        multipliers.push_back(panel("X" + std::to_string(k), false, storePanel));
        store->MagnetIndicators.push_back(magnets.back());
        store->multiplierIndicators.push_back(multipliers.back());
      }
      store->magnetCostText = label("MagnetCost", storePanel);
      store->multiplierCostText = label("MultiplierCost", storePanel);
      store->MagnetFull = label("MagnetFull", storePanel);
      store->MultiplayerFull = label("MultiplayerFull", storePanel);
    });
  }
  // Writes one character per indicator, # for active and . for inactive, so level 2 of 4 reads
  // ##.. in a failure message.
  static std::string levels(const std::vector<sg::GameObject*>& indicators) {
    std::string p;
    for (auto* o : indicators) p += o->activeSelf() ? '#' : '.';
    return p;
  }
  // Undoes the panel swap of a refused purchase directly, without going through the popup's own
  // button.
  void reopenStorePanel() {
    storePanel->setActive(true);
    popUp->setActive(false);
  }

  StoreMenu* store = nullptr;
  // Assigned only by openStore, so not readable before it.
  sg::GameObject *mainMenu, *storePanel, *popUp;
  std::vector<sg::GameObject*> magnets, multipliers;
};

TEST_F(StoreFixture, FreshStoreShowsTheBasePricesTheMultiplierWithItsLeadingSpace) {
  openStore();
  EXPECT_EQ(store->magnetCostText->text, "500");
  EXPECT_EQ(store->multiplierCostText->text, " 1000");
  EXPECT_EQ(levels(magnets), "....");
  EXPECT_EQ(levels(multipliers), "....");
}

TEST_F(StoreFixture, FourLevelsAtRisingPricesThenFullWhateverTheWalletHolds) {
  openStore();
  // The exact sum of all eight prices: 500 + 1000 + 1500 + 2000 is 5000, and 1000 + 2000 + 3000 +
  // 4000 is 10000. The wallet must therefore end at 0.
  setCoins(5000 + 10000);
  const int magnetPrices[] = {500, 1000, 1500, 2000};
  const int multiplierPrices[] = {1000, 2000, 3000, 4000};
  int spent = 0;
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    store->OnButtonClick("Magnet");
    store->OnButtonClick("BuyMultiplier");
    spent += magnetPrices[n] + multiplierPrices[n];
    EXPECT_EQ(coins(), 15000 - spent);
    EXPECT_EQ(rt.prefs().getInt("MagnetPower", 0), n + 1);
    EXPECT_EQ(rt.prefs().getInt("Multiplier", 0), n + 1);
    // After the second purchase n is 1, which gives two # and two dots.
    EXPECT_EQ(levels(magnets), std::string(n + 1, '#') + std::string(3 - n, '.'));
    EXPECT_EQ(levels(multipliers), levels(magnets));
  }
  EXPECT_EQ(coins(), 0);
  rt.frame();
  // The price still rises after the last purchase, from 2000 to 2500, although no fifth level can
  // be bought.
  EXPECT_EQ(store->magnetCostText->text, "2500");
  EXPECT_EQ(store->multiplierCostText->text, " 5000");
  // Full answers even with a short wallet, and with a rich one; nothing changes.
  for (int wallet : {0, 100000}) {
    setCoins(wallet);
    store->OnButtonClick("Magnet");
    store->OnButtonClick("BuyMultiplier");
    EXPECT_EQ(coins(), wallet);
    EXPECT_EQ(store->MagnetFull->text, "Full");
    EXPECT_EQ(store->MultiplayerFull->text, "Full");
    EXPECT_FALSE(shown(popUp));
    EXPECT_EQ(rt.prefs().getInt("MagnetPower", 0), 4);
  }
  EXPECT_NE(rt.log().joined().find("Clicked on buy item2"), std::string::npos);
}

TEST_F(StoreFixture, AShortWalletBelowLevelFourOpensTheInsufficientCoinsPopup) {
  openStore();
  setCoins(600);
  store->OnButtonClick("Magnet");
  // 600 less 500 leaves 100, which is short of the next price of 1000, so the second press is
  // refused.
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(rt.prefs().getInt("MagnetCost", 0), 1000);
  EXPECT_EQ(rt.log().last(), "Magnet Power1 0");
  EXPECT_EQ(levels(magnets), "#...");
  store->OnButtonClick("Magnet");
  EXPECT_EQ(coins(), 100);
  EXPECT_TRUE(shown(popUp));
  EXPECT_FALSE(shown(storePanel));
  // A short wallet is not reported as a full upgrade.
  EXPECT_EQ(store->MagnetFull->text, "");
  // A negative balance is short of everything.
  reopenStorePanel();
  setCoins(-20);
  store->OnButtonClick("BuyMultiplier");
  EXPECT_TRUE(shown(popUp));
  EXPECT_EQ(coins(), -20);
}

TEST_F(StoreFixture, IndicatorsAreRestoredFromTheStoreAndOutOfRangeLevelsDoNotCrash) {
  rt.prefs().setInt("MagnetPower", 2);
  // A level beyond the four indicators lights all of them and counts as full, so buying takes no
  // coins.
  rt.prefs().setInt("Multiplier", 9);
  openStore();
  EXPECT_EQ(levels(magnets), "##..");
  EXPECT_EQ(levels(multipliers), "####");
  setCoins(100000);
  store->OnButtonClick("BuyMultiplier");
  EXPECT_EQ(store->MultiplayerFull->text, "Full");
  EXPECT_EQ(coins(), 100000);
}

TEST_F(StoreFixture, HoldingDResetsTheStoreEveryFrameOnlyWithTheDeveloperSetting) {
  openStore();
  // Any stored key would do here: its disappearance shows that the reset ran.
  rt.prefs().setInt("MagnetCost", 1500);
  rt.input().queueKeyDown(sg::Key::D);
  rt.frame();
  EXPECT_TRUE(rt.prefs().hasKey("MagnetCost")) << "without the developer setting D is dead";
  // Released for a frame, so that D goes down afresh once the setting is on.
  rt.input().queueKeyUp(sg::Key::D);
  rt.frame();
  rt.settings().set(sg::kDeveloperModeSetting, "on");
  rt.input().queueKeyDown(sg::Key::D);
  rt.frame();
  EXPECT_FALSE(rt.prefs().hasKey("MagnetCost"));
  // Written while D is still down and gone after one frame, so the reset follows the held key and
  // not just the press.
  rt.prefs().setInt("TotalCoins", 5);
  rt.frame();
  EXPECT_FALSE(rt.prefs().hasKey("TotalCoins")) << "again while it is held";
  rt.input().queueKeyUp(sg::Key::D);
  rt.frame();
  // After the release the same write survives a frame.
  rt.prefs().setInt("TotalCoins", 5);
  rt.frame();
  EXPECT_EQ(coins(), 5);
}

TEST_F(StoreFixture, BackShowsTheMainMenuAndUnknownNamesDoNothing) {
  openStore();
  setCoins(5000);
  // Near misses of the accepted names Magnet and BuyMultiplier. The wallet could pay for either,
  // so unchanged coins prove that nothing matched.
  for (const char* n : {"magnet", "Multiplier", ""}) store->OnButtonClick(n);
  EXPECT_EQ(coins(), 5000);
  store->OnButtonClick("Back");
  EXPECT_TRUE(shown(mainMenu));
  EXPECT_FALSE(shown(storePanel));
}

}  // namespace
