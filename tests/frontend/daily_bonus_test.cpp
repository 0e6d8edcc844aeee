/*
 * Checks the daily bonus through the panels, lock covers, coins and stored values it changes. The
 * stored claim counter selects both the slot that is open and the reward, while an entry under the
 * day-of-year number marks a day as paid. openBonus builds a new scene in which the component
 * reads these values at its start, so a test stores them first. A claim then pays or not, and
 * closes the panel in favour of the main menu.
 */
#include "frontend/daily_bonus.h"

#include "frontend/menu_test_support.h"
#include "platform/device/device.h"

namespace {

class BonusFixture : public menu_test::MenuFixture {
 protected:
  // The bonus panel over the main menu, with `locks` lock covers, started on `date`.
  void openBonus(int locks = 4, sg::LocalDate date = {2026, 2, 9}) {
    rt.device().setDate(date);
    open([this, locks](sg::Scene&) {
      mainMenu = panel("MainMenu", false);
      bonusPanel = panel("DailyBonus");
      bonus = bonusPanel->addComponent<dailyBonus>();
      bonus->mainMenu = mainMenu;
      bonus->dailerewardmenu = bonusPanel;
      // A test may open the panel several times, and the covers collected before belong to the
      // earlier scene.
      lockObjects.clear();
      for (int k = 0; k < locks; ++k) {
        // The covers begin alternately shown and hidden, "L-L-" for four, so the expected patterns
        // appear only if the component sets covers in both directions.
        lockObjects.push_back(panel("DayLock" + std::to_string(k + 1), k % 2 == 0, bonusPanel));
        bonus->dayLocks.push_back(lockObjects.back());
      }
    });
  }
  std::string lockPattern() {
    std::string p;
    for (auto* l : lockObjects) p += l->activeSelf() ? 'L' : '-';
    return p;
  }
  int counter() { return rt.prefs().getInt("AlreadyGivenDayCount", 0); }

  dailyBonus* bonus = nullptr;
  sg::GameObject* mainMenu = nullptr;
  sg::GameObject* bonusPanel = nullptr;
  std::vector<sg::GameObject*> lockObjects;
};

// The counter is the index of the one cover that is hidden: 1 gives "L-LL". From 4 on, or below 0,
// no index fits and all covers are shown. The panel itself already stays closed from 3 on.
TEST_F(BonusFixture, StartOpensTheNextSlotAndClosesAfterThreeClaimsOrOnAPaidDay) {
  struct Case {
    int counter;  // stored claims; INT_MIN for none
    bool todayPaid;
    bool panelOpen;     // after the start
    const char* locks;  // L shown, - open
  };
  const Case cases[] = {
      {INT_MIN, false, true, "-LLL"},  // a first start
      {1, false, true, "L-LL"},       {2, false, true, "LL-L"},
      {3, false, false, "LLL-"},  // closed, yet its locks are set for the fourth claim
      {4, false, false, "LLLL"},      {1000, false, false, "LLLL"},
      {-5, false, true, "LLLL"},  // a damaged counter opens no slot
      {1, true, false, "L-LL"},   // today already paid
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.counter) + (c.todayPaid ? " paid" : ""));
    rt.prefs().deleteAll();
    if (c.counter != INT_MIN) rt.prefs().setInt("AlreadyGivenDayCount", c.counter);
    if (c.todayPaid) rt.prefs().setString("40", "Awarded");  // 9 February is day 40
    openBonus();
    EXPECT_EQ(shown(bonusPanel), c.panelOpen);
    EXPECT_EQ(shown(mainMenu), !c.panelOpen);
    EXPECT_EQ(lockPattern(), c.locks);
  }
}

TEST_F(BonusFixture, FewerLockCoversThanClaimsTouchNoneBeyondTheLast) {
  // A counter of 2 points at a third cover, one past the end of the two that exist.
  rt.prefs().setInt("AlreadyGivenDayCount", 2);
  openBonus(2);
  EXPECT_EQ(lockPattern(), "LL");
}

// Counters 0 to 3 pay 10, 20, 30 and 40, all others nothing. An unpaid claim still moves the
// counter, so -5 becomes -4; only the largest int stays, since adding one would overflow.
TEST_F(BonusFixture, EachClaimPaysByTheCounterOncePerDayAndAlwaysCounts) {
  struct Case {
    int counter;
    bool todayPaid;
    int paid;
  };
  const Case cases[] = {
      {0, false, 10},   {1, false, 20}, {2, false, 30}, {3, false, 40},         {4, false, 0},
      {1000, false, 0}, {-5, false, 0}, {0, true, 0},   {2147483647, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    rt.prefs().deleteAll();
    rt.prefs().setInt("AlreadyGivenDayCount", c.counter);
    if (c.todayPaid) rt.prefs().setString("40", "Awarded");
    openBonus();
    setCoins(100);
    // For a paid day or a counter of 3 and more the start has closed the panel. Opening it again
    // makes the closing by the claim visible.
    bonusPanel->setActive(true);
    bonus->OnbuttonClick("day4");  // the button does not choose the reward
    EXPECT_EQ(coins(), 100 + c.paid);
    EXPECT_EQ(wallet->totalCoins, 100 + c.paid);
    EXPECT_EQ(counter(), c.counter == 2147483647 ? c.counter : c.counter + 1);
    // The day is marked only when coins were paid, or keeps the mark it had: a claim worth nothing
    // does not use up the day.
    EXPECT_EQ(rt.prefs().getString("40", ""), c.paid > 0 || c.todayPaid ? "Awarded" : "");
    EXPECT_FALSE(shown(bonusPanel));
    EXPECT_TRUE(shown(mainMenu));
    EXPECT_NE(rt.log().joined().find(" player played count " + std::to_string(c.counter)), std::string::npos);
    if (c.paid > 0) {
      EXPECT_EQ(rt.log().last(), "player awarded " + std::to_string(100 + c.paid));
    }
  }
}

// The key is the day number without the year: 1 February is 31 + 1 = 32 in both years. The third
// claim therefore pays nothing, yet the counter still goes to 3.
TEST_F(BonusFixture, DayOfYearKeysPayOncePerNumberAcrossYears) {
  openBonus(4, {2026, 2, 1});
  bonus->OnbuttonClick("day1");
  EXPECT_EQ(rt.prefs().getString("32", ""), "Awarded");
  EXPECT_EQ(coins(), 10);
  rt.device().setDate({2026, 2, 2});
  bonus->OnbuttonClick("day2");
  EXPECT_EQ(coins(), 30);
  // 1 February of the next year has the same number: paid already.
  rt.device().setDate({2027, 2, 1});
  bonus->OnbuttonClick("day3");
  EXPECT_EQ(coins(), 30);
  EXPECT_EQ(counter(), 3);
}

TEST_F(BonusFixture, AClaimWithoutAWalletPaysNothingAndKeepsItsRewardForTheNextClaim) {
  rt.prefs().setInt("AlreadyGivenDayCount", 1);
  openBonus();
  // The wallet is removed after the start, so the claim itself finds none. Counter and day mark
  // must both stay, or the 20 coins would be lost for good.
  rt.scenes().activeScene()->destroyNow(wallet->gameObject());
  ASSERT_FALSE(TotalCoins::Static);
  bonus->OnbuttonClick("day2");
  EXPECT_EQ(counter(), 1) << "the counter waits with the day";
  EXPECT_EQ(rt.prefs().getString("40", ""), "");
  EXPECT_EQ(rt.log().last(), "Daily bonus: no coin wallet in the scene, 20 coins not paid");
  EXPECT_FALSE(shown(bonusPanel)) << "a claim closes the panel all the same";
  // With a wallet again the same claim pays the same reward.
  openBonus();
  bonus->OnbuttonClick("day2");
  EXPECT_EQ(coins(), 20);
  EXPECT_EQ(counter(), 2);
  EXPECT_EQ(rt.prefs().getString("40", ""), "Awarded");
}

TEST_F(BonusFixture, OnlyTheFourDayButtonsClaim) {
  openBonus();
  // The button name has to match exactly: another case, a trailing space or a number outside 1 to
  // 4 is ignored and leaves the panel open.
  for (const char* name : {"day0", "day5", "Day1", "", "day1 "}) bonus->OnbuttonClick(name);
  EXPECT_EQ(counter(), 0);
  EXPECT_TRUE(shown(bonusPanel));
  // rewardFor takes the claim counter, which starts at 0, and not the button's day number.
  EXPECT_EQ(dailyBonus::rewardFor(0), 10);
  EXPECT_EQ(dailyBonus::rewardFor(3), 40);
  EXPECT_EQ(dailyBonus::rewardFor(4), 0);
}

}  // namespace
