#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"

namespace {

enum class Type { Int, Float, String };

struct KeyRow {
  std::string key;
  Type type;
  int intDefault;  // for Int keys: what the game's readers pass
  const char* meaning;
};

// The register of saved progress: every key with its one type and its readers' default.
std::vector<KeyRow> registerRows() {
  return {
      {std::string(keys::kTotalCoins), Type::Int, 0, "coin balance"},
      {std::string(keys::kGameCoin), Type::Int, 0, "race coins"},
      {std::string(keys::kSelectedCar), Type::Int, 0, "race vehicle"},
      {std::string(keys::kSelectedLevel), Type::Int, 0, "race level number"},
      {keys::unlockLevel(0), Type::Int, 0, "unlock marker"},
      {keys::levelFinished("Level1"), Type::Int, 0, "level finished marker"},
      {keys::bestTime("Level1"), Type::Float, 0, "best time"},
      {std::string(keys::kSelectionMode), Type::Int, keys::kSelectionModeDefault, "control scheme"},
      {keys::isPlayerPurchased(1), Type::Int, 0, "garage vehicle owned"},
      {keys::isCarPurchased(1), Type::Int, 0, "showroom vehicle owned"},
      {std::string(keys::kPrivacy), Type::Int, 0, "privacy accepted"},
      {std::string(keys::kRateUs), Type::Int, 0, "rated"},
      {std::string(keys::kAlreadyGivenDayCount), Type::Int, 0, "daily bonus claims"},
      {keys::dayOfYear(137), Type::String, 0, "daily bonus day"},
      {std::string(keys::kScreenshotNumber), Type::Int, 0, "screenshot counter"},
      {std::string(keys::kMagnetPower), Type::Int, 0, "magnet level"},
      {std::string(keys::kMultiplier), Type::Int, 0, "multiplier level"},
      {std::string(keys::kMagnetCost), Type::Int, keys::kMagnetCostDefault, "magnet price"},
      {std::string(keys::kMultiplierCost), Type::Int, keys::kMultiplierCostDefault, "multiplier price"},
  };
}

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
  EXPECT_EQ(std::string(keys::kAwarded), "Awarded");
  EXPECT_EQ(keys::kUnlockedMarker, 22);
}

TEST(PrefsKeys, EmptyStoreReadsEveryDefaultAndOtherTypesReadTheDefaultToo) {
  auto store = sg::PrefsStore::inMemory();
  for (const KeyRow& row : registerRows()) {
    SCOPED_TRACE(row.key + " (" + row.meaning + ")");
    switch (row.type) {
      case Type::Int:
        EXPECT_EQ(store->getInt(row.key, row.intDefault), row.intDefault);
        store->setInt(row.key, 7);
        EXPECT_EQ(store->getInt(row.key, row.intDefault), 7);
        EXPECT_EQ(store->getFloat(row.key, -1.5f), -1.5f) << "an int key read as float gives the default";
        EXPECT_EQ(store->getString(row.key, "d"), "d");
        break;
      case Type::Float:
        EXPECT_EQ(store->getFloat(row.key, 0.0f), 0.0f);
        store->setFloat(row.key, 42.25f);
        EXPECT_EQ(store->getFloat(row.key, 0.0f), 42.25f);
        EXPECT_EQ(store->getInt(row.key, -3), -3);
        break;
      case Type::String:
        EXPECT_EQ(store->getString(row.key, ""), "");
        store->setString(row.key, std::string(keys::kAwarded));
        EXPECT_EQ(store->getString(row.key, ""), "Awarded");
        EXPECT_EQ(store->getInt(row.key, 0), 0);
        break;
    }
  }
  // The store reset forgets everything: every read is back to its default.
  store->deleteAll();
  for (const KeyRow& row : registerRows()) {
    SCOPED_TRACE(row.key);
    EXPECT_FALSE(store->hasKey(row.key));
    if (row.type == Type::Int) {
      EXPECT_EQ(store->getInt(row.key, row.intDefault), row.intDefault);
    }
  }
}

}  // namespace
