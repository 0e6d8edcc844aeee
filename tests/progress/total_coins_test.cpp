/*
 * Tests the coin wallet and the clamped addition for its balance. The balance lives in the
 * preferences store under "TotalCoins", while the wallet component keeps a cached copy and a text
 * label. Adding and subtracting work from the stored value, write it back and refresh both copies.
 * Direct writes to the store and a full clear leave the copies stale until the next refresh. The
 * fixture builds a menu scene with one wallet, and a frame must run after loading before the
 * wallet has started.
 */
#include "progress/total_coins.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/widgets.h"

namespace {

TEST(SaturatedAdd, HoldsTheBalanceInsideThe32BitRange) {
  struct Case {
    int balance;
    // Wider than the balance, so that minus INT_MIN, which is 2147483648, can be passed without
    // overflowing. The last case adds 4294967295 to INT_MIN and lands exactly on INT_MAX.
    long long delta;
    int result;
  };
  const Case cases[] = {
      {100, 50, 150},
      {100, -150, -50},  // no floor at zero
      {INT_MAX - 5, 10, INT_MAX},
      {INT_MAX, 1, INT_MAX},
      {INT_MAX, -1, INT_MAX - 1},
      {INT_MIN + 5, -10, INT_MIN},
      {INT_MIN, -1, INT_MIN},
      {0, -static_cast<long long>(INT_MIN), INT_MAX},  // subtracting INT_MIN
      {INT_MIN, static_cast<long long>(INT_MAX) - INT_MIN, INT_MAX},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progress::saturatedAdd(c.balance, c.delta), c.result) << c.balance << " + " << c.delta;
}

class WalletFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.log().setEcho(false);
    // The builder runs on each load of "Menu", so wallet and label point into the latest menu and
    // dangle once another scene replaces it.
    rt.scenes().registerScene("Menu", [this](sg::Scene& s) {
      sg::GameObject* o = s.createObject("Wallet");
      wallet = o->addComponent<TotalCoins>();
      label = s.createObject("TotalCoinsText", o)->addComponent<sg::Text>();
      wallet->TotalCoinstext = label;
    });
  }
  // Loads the menu with `balance` in the store and runs the wallet's start.
  void open(int balance) {
    rt.prefs().setInt("TotalCoins", balance);
    ASSERT_TRUE(rt.scenes().loadNow("Menu"));
    rt.frame();
  }
  int stored() { return rt.prefs().getInt("TotalCoins", 0); }

  sg::Runtime rt{sg::PrefsStore::inMemory()};
  TotalCoins* wallet = nullptr;
  sg::Text* label = nullptr;
};

TEST_F(WalletFixture, StartShowsTheStoredBalanceAndPublishesTheWallet) {
  open(250);
  EXPECT_EQ(TotalCoins::Static.get(), wallet);
  EXPECT_EQ(wallet->totalCoins, 250);
  EXPECT_EQ(label->text, "250");
}

TEST_F(WalletFixture, EmptyStoreReadsZero) {
  // Loads without open(), which would write the key and leave no missing value to test.
  ASSERT_TRUE(rt.scenes().loadNow("Menu"));
  rt.frame();
  EXPECT_EQ(wallet->totalCoins, 0);
  EXPECT_EQ(label->text, "0");
  EXPECT_EQ(wallet->getCoinCount(), 0);
}

TEST_F(WalletFixture, AddAndSubtractStoreAtOnceAndRefresh) {
  struct Step {
    bool add;
    int amount;
    int balance;
  };
  const Step steps[] = {
      {true, 10000, 10040}, {false, 40, 10000}, {false, 10100, -100},  // no floor: the caller checks the price first
      {true, 0, -100},      {false, -30, -70},                         // a negative spend adds
  };
  // The steps build on each other: 40 + 10000 = 10040, then 10000, -100, -100 again, and -100 + 30
  // = -70.
  open(40);
  for (const auto& s : steps) {
    if (s.add)
      wallet->AddCoins(s.amount);
    else
      wallet->SubtractCoins(s.amount);
    EXPECT_EQ(stored(), s.balance);
    EXPECT_EQ(wallet->getCoinCount(), s.balance);
    EXPECT_EQ(wallet->totalCoins, s.balance);
    EXPECT_EQ(label->text, std::to_string(s.balance));
  }
}

TEST_F(WalletFixture, BalanceSaturatesAtBothEnds) {
  open(INT_MAX - 3);
  wallet->AddCoins(10000);
  EXPECT_EQ(stored(), INT_MAX);
  EXPECT_EQ(label->text, std::to_string(INT_MAX));
  wallet->AddCoins(INT_MAX);
  EXPECT_EQ(stored(), INT_MAX);

  // The store changes while the cache still holds INT_MAX. Ending at INT_MIN shows that the
  // subtraction starts from the stored value.
  rt.prefs().setInt("TotalCoins", INT_MIN + 3);
  wallet->SubtractCoins(10);
  EXPECT_EQ(stored(), INT_MIN);
  wallet->SubtractCoins(INT_MAX);
  EXPECT_EQ(stored(), INT_MIN);
  wallet->AddCoins(INT_MIN);
  EXPECT_EQ(stored(), INT_MIN);
  rt.prefs().setInt("TotalCoins", 0);
  wallet->SubtractCoins(INT_MIN);
  EXPECT_EQ(stored(), INT_MAX) << "taking away INT_MIN cannot overflow";
}

TEST_F(WalletFixture, GetCoinCountReadsTheStoreNotTheCache) {
  open(500);
  rt.prefs().setInt("TotalCoins", 610);  // the stunt-drive finish writes the store directly
  EXPECT_EQ(wallet->getCoinCount(), 610);
  EXPECT_EQ(wallet->totalCoins, 500);
  EXPECT_EQ(label->text, "500");
  wallet->UpdateCoins();
  EXPECT_EQ(wallet->totalCoins, 610);
  EXPECT_EQ(label->text, "610");
}

TEST_F(WalletFixture, StoreResetLeavesLabelAndCacheStaleUntilTheNextRefresh) {
  open(300);
  // A second, unrelated key, so the size check below proves that more than the balance is cleared.
  rt.prefs().setInt("selectionMode", 1);
  wallet->ClearCoins();
  EXPECT_EQ(rt.prefs().size(), 0u) << "every key goes";
  EXPECT_EQ(wallet->getCoinCount(), 0);
  EXPECT_EQ(wallet->totalCoins, 300);
  EXPECT_EQ(label->text, "300");
  // The sum starts from the emptied store, giving 0 + 5 = 5 and not 305 from the stale cache.
  wallet->AddCoins(5);
  EXPECT_EQ(wallet->totalCoins, 5);
  EXPECT_EQ(label->text, "5");
}

TEST_F(WalletFixture, DeveloperKeysAddCoinsAndResetTheStoreOnlyWithTheDeveloperSetting) {
  open(7);
  rt.prefs().setInt("privacy", 1);
  // A player's keyboard: the keys do nothing.
  rt.input().queueKeyDown(sg::Key::P);
  // Had the reset key worked, "privacy" would be gone after this frame.
  rt.input().queueKeyDown(sg::Key::Q);
  rt.frame();
  EXPECT_EQ(stored(), 7);
  EXPECT_TRUE(rt.prefs().hasKey("privacy"));
  // Both keys go up first, because a key still held would not count as a new press once the
  // setting is on.
  rt.input().queueKeyUp(sg::Key::P);
  rt.input().queueKeyUp(sg::Key::Q);
  rt.frame();

  rt.settings().set(sg::kDeveloperModeSetting, "on");
  rt.input().queueKeyDown(sg::Key::P);
  rt.frame();
  EXPECT_EQ(stored(), 10007);
  EXPECT_EQ(label->text, "10007");
  rt.frame();
  EXPECT_EQ(stored(), 10007) << "once per key press, not while held";

  rt.input().queueKeyDown(sg::Key::Q);
  rt.frame();
  EXPECT_EQ(rt.prefs().size(), 0u);
  EXPECT_EQ(label->text, "10007") << "the reset does not refresh the label";
}

TEST_F(WalletFixture, StaticKeepsTheLastStartedWalletAndGoesDeadWithItsScene) {
  open(1);
  // The raw wallet pointer cannot tell that its object is gone, but the handle turns false when
  // the scene is replaced.
  const sg::Handle<TotalCoins> first(wallet);
  rt.scenes().registerScene("Other", [](sg::Scene&) {});
  ASSERT_TRUE(rt.scenes().loadNow("Other"));
  EXPECT_FALSE(first);
  EXPECT_EQ(TotalCoins::Static.get(), nullptr);
  // Callers in a scene without a wallet test the pointer like this. The add is skipped, so the
  // stored 1 stays.
  if (TotalCoins* w = TotalCoins::Static.get()) w->AddCoins(1);
  EXPECT_EQ(stored(), 1);
  // Loading the menu again creates a new wallet, and its start publishes it in place of the dead
  // one.
  open(2);
  EXPECT_EQ(TotalCoins::Static.get(), wallet);
}

}  // namespace
