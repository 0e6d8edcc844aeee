#include "frontend/daily_bonus.h"

#include "frontend/panels.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

SG_COMPONENT(dailyBonus) {
  t.field("mainMenu", &dailyBonus::mainMenu)
      .field("dailerewardmenu", &dailyBonus::dailerewardmenu)
      .field("dayLocks", &dailyBonus::dayLocks)
      .method("OnbuttonClick", &dailyBonus::OnbuttonClick)
      .method("CheckPlayerDaysPlayed", &dailyBonus::CheckPlayerDaysPlayed)
      .method("gotToMainMenu", &dailyBonus::gotToMainMenu);
}

namespace {
// The panel stops offering itself once this many claims were made.
constexpr int kClaimsOffered = 3;
constexpr int kRewards[] = {10, 20, 30, 40};
}  // namespace

int dailyBonus::rewardFor(int claimsSoFar) {
  return claimsSoFar >= 0 && claimsSoFar < static_cast<int>(std::size(kRewards)) ? kRewards[claimsSoFar] : 0;
}

std::string dailyBonus::todayKey() { return keys::dayOfYear(device().date().dayOfYear()); }

void dailyBonus::start() {
  if (prefs().getInt(keys::kAlreadyGivenDayCount, 0) >= kClaimsOffered) gotToMainMenu();
  if (!prefs().getString(todayKey(), "").empty()) gotToMainMenu();
  for (const auto& lock : dayLocks) menu::show(lock, true);
  // A negative counter (a damaged store) opens no slot, like one past the last.
  const int c = prefs().getInt(keys::kAlreadyGivenDayCount, 0);
  if (c >= 0 && c < static_cast<int>(dayLocks.size())) menu::show(dayLocks[c], false);
}

void dailyBonus::OnbuttonClick(const std::string& buttonname) {
  if (buttonname == "day1" || buttonname == "day2" || buttonname == "day3" || buttonname == "day4")
    CheckPlayerDaysPlayed();
}

void dailyBonus::CheckPlayerDaysPlayed() {
  const int c = prefs().getInt(keys::kAlreadyGivenDayCount, 0);
  log().line(" player played count " + std::to_string(c));
  const int reward = rewardFor(c);
  if (reward > 0 && prefs().getString(todayKey(), "").empty() && !TotalCoins::Static) {
    // Nothing to pay into: neither the day nor the counter moves on, so this reward is still the
    // next claim's, on a visit that has a wallet.
    log().line("Daily bonus: no coin wallet in the scene, " + std::to_string(reward) + " coins not paid");
    gotToMainMenu();
    return;
  }
  if (reward > 0) giveMoney(reward);
  gotToMainMenu();
  prefs().setInt(keys::kAlreadyGivenDayCount,
                 progress::saturatedAdd(prefs().getInt(keys::kAlreadyGivenDayCount, 0), 1));
}

void dailyBonus::gotToMainMenu() {
  menu::show(mainMenu, true);
  menu::show(dailerewardmenu, false);
}

void dailyBonus::giveMoney(int money) {
  if (!prefs().getString(todayKey(), "").empty()) return;
  TotalCoins* wallet = TotalCoins::Static.get();
  if (!wallet) return;  // a claim without a wallet stops before it pays
  wallet->AddCoins(money);
  log().line("player awarded " + std::to_string(wallet->getCoinCount()));
  prefs().setString(todayKey(), std::string(keys::kAwarded));
}
