#pragma once
// Every key the game keeps in the preferences store, with the default its readers use.
#include <cmath>
#include <string>
#include <string_view>

namespace keys {

inline constexpr std::string_view kTotalCoins = "TotalCoins";        // int, 0
inline constexpr std::string_view kGameCoin = "GameCoin";            // int, 0
inline constexpr std::string_view kSelectedCar = "SelectedCar";      // int, 0
inline constexpr std::string_view kSelectedLevel = "SelectedLevel";  // int, 0
inline constexpr std::string_view kSelectionMode = "selectionMode";  // int, 2
inline constexpr int kSelectionModeDefault = 2;
inline constexpr std::string_view kVehicleIndex = "VehicleIndex";                  // int, never read
inline constexpr std::string_view kPlayerCam = "playerCam";                        // int, the camera's own index
inline constexpr std::string_view kPrivacy = "privacy";                            // int, 0
inline constexpr std::string_view kRateUs = "rateus";                              // int, 0
inline constexpr std::string_view kAlreadyGivenDayCount = "AlreadyGivenDayCount";  // int, 0
inline constexpr std::string_view kScreenshotNumber = "number";                    // int, 0
inline constexpr std::string_view kMagnetPower = "MagnetPower";                    // int, 0
inline constexpr std::string_view kMultiplier = "Multiplier";                      // int, 0
inline constexpr std::string_view kMagnetCost = "MagnetCost";                      // int, 500
inline constexpr int kMagnetCostDefault = 500;
inline constexpr std::string_view kMultiplierCost = "MultiplierCost";  // int, 1000
inline constexpr int kMultiplierCostDefault = 1000;
inline constexpr int kUnlockedMarker = 22;
inline constexpr std::string_view kAwarded = "Awarded";

// 22 under "unlockLevel" + k opens list position k of the level select.
inline std::string unlockLevel(int k) { return "unlockLevel" + std::to_string(k); }
// 1 under a stunt level's own scene name: that level was finished.
inline std::string levelFinished(std::string_view sceneName) { return std::string(sceneName); }
// Best finish time of a stunt level, float seconds, 0 = none yet.
inline std::string bestTime(std::string_view sceneName) { return std::string(sceneName) + "_BestTime"; }
// Whether a stored best time is one. Anything but a positive, finite number of seconds counts as
// none: 0 by definition, and a NaN, infinite or negative value from a damaged or edited save,
// which would otherwise stand in the way of every new best.
inline bool isBestTime(float seconds) { return std::isfinite(seconds) && seconds > 0.0f; }
// 1: player garage / stats garage vehicle n is owned.
inline std::string isPlayerPurchased(int n) { return "isPlayer" + std::to_string(n) + "Purchased"; }
// 1: showroom vehicle n is owned.
inline std::string isCarPurchased(int n) { return "iscar" + std::to_string(n) + "Purchased"; }
// The daily bonus marks a day of the year (1..366) with "Awarded".
inline std::string dayOfYear(int day) { return std::to_string(day); }

}  // namespace keys
