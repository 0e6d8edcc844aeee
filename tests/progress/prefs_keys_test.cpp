#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "progress/prefs_keys.h"

namespace {

TEST(PrefsKeys, NamesAreBuiltAsTheGameStoresThem) {
  EXPECT_EQ(keys::unlockLevel(10), "unlockLevel10");
  EXPECT_EQ(keys::unlockLevel(0), "unlockLevel0");
  EXPECT_EQ(keys::bestTime("Level2"), "Level2_BestTime");
  EXPECT_EQ(keys::levelFinished("Level2"), "Level2");
  EXPECT_EQ(keys::isPlayerPurchased(0), "isPlayer0Purchased");
  EXPECT_EQ(keys::isCarPurchased(5), "iscar5Purchased");
  // 1 February is day 32; the same date a year later maps to the same key.
  sg::LocalDate feb1{2026, 2, 1};
  EXPECT_EQ(keys::dayOfYear(feb1.dayOfYear()), "32");
  EXPECT_EQ(keys::dayOfYear(sg::LocalDate{2027, 2, 1}.dayOfYear()), "32");
}

}  // namespace
