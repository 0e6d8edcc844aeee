#pragma once
// The daily bonus panel of the main menu: four claims that pay 10, 20, 30 and 40 coins, each
// calendar day (by its day-of-year number) paying at most once.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class dailyBonus : public sg::Component {
 public:
  sg::Handle<sg::GameObject> mainMenu;
  sg::Handle<sg::GameObject> dailerewardmenu;
  // Lock covers of the day slots; entry i covers the slot of claim i + 1.
  std::vector<sg::Handle<sg::GameObject>> dayLocks;

  void start() override;

  // "day1" to "day4" make a claim; the counter, not the button, picks the reward.
  void OnbuttonClick(const std::string& buttonname);
  void CheckPlayerDaysPlayed();
  void gotToMainMenu();

  // Coins paid by the claim made while the counter holds `claimsSoFar`; 0 from the fifth on.
  static int rewardFor(int claimsSoFar);

 private:
  void giveMoney(int money);
  std::string todayKey();
};
