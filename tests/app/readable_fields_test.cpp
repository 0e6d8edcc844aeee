// Every field the game's components keep, designer-set, working or class-wide, is readable by
// scripts as TYPE.FIELD: a freshly made component answers each one without failing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/type_registry.h"

namespace {

// One row of the table: a component type and the names its fields must answer to. The strings are
// literals, so the raw pointers stay valid for as long as kFields does. Names are looked up
// exactly as written, so a spelling that seems odd has to stay identical to the registered one.
struct TypeFields {
  // Key handed to the type registry. A key the registry does not know ends the whole test, not
  // just this row.
  const char* type;
  // Field names to read on one shared instance. Their order does not affect the result, and a name
  // listed twice would simply be read twice.
  std::vector<const char*> fields;
};

// One row per component type, its fields in the order the game declares them.
const std::vector<TypeFields> kFields = {
    {"TotalCoins", {"Static", "TotalCoinstext", "totalCoins"}},
    {"Car",
     {"maxTorque",
      "brakeForce",
      "centerOfMass",
      "fire",
      "wheelColliders",
      "tireMeshes",
      "Static",
      "m_rigidBody",
      "steer",
      "accelerate",
      "boostervalue",
      "speedLimit",
      "carDotProduct",
      "start",
      "End",
      "Lerpvalue",
      "turnAngle",
      "carCam",
      "TargetCameraFov",
      "originalCamFov",
      "finalAngle",
      "steerCurve",
      "doOnce",
      "checkPointCount",
      "lastTimeIncrease",
      "speedBoostChange",
      "checkedChances"}},
    {"GameController", {"checkPoints", "Static"}},
    {"OnpointerDown", {"buttonDown", "buttonUp"}},
    {"InputController",
     {"HorizontalAxis", "VerticalAxis", "Static", "JoyStick_mode", "Button_mode", "TargetHorizontal", "TargetVerical",
      "isBrakesOn", "isbooster", "isJoyStickMode", "isWingsActive"}},
    {"Zor_IngameUiControl",
     {"Resumemenuparent",
      "pausemenuparent",
      "gameendmenuparent",
      "gamefinishmenuparent",
      "Static",
      "ingamescore",
      "chancesCount",
      "Score",
      "chances",
      "startGameTime",
      "currentRaceTime",
      "BestRaceTime",
      "isGemeOver",
      "ismenuactive",
      "NitrousBar",
      "nitrousEnergy",
      "nitrousReduceCount",
      "RetryButton",
      "showAdsOnFinish",
      "doOnce"}},
    {"GameEnd", {"Static", "finalTime", "bestTime", "buttonGroup", "showAds"}},
    {"CarRayControl",
     {"carInAir", "Playeranimator", "hitParticlePrefab", "rigidbody", "carControl", "lastOpenTime",
      "lastHitSoundTime"}},
    {"AntiRollWheels", {"WheelL", "WheelR", "AntiRoll", "carRigidBody"}},
    {"IsWheelsOnGround", {"colliders", "timeTicks", "StartPoin", "Skidmarks", "isstartpointonce"}},
    {"SpeedoMeter", {"needle", "speedMutlipler", "carGoingspeed", "carRigidBody"}},
    {"wingControl", {"targetRotationAngle", "originalRotationAngle", "liftSpeed", "liftWings"}},
    {"CameraFollow", {"rotateSpeed", "offset", "targetTrans"}},
    {"PlayerCamera",
     {"targetTrans", "thisTransform", "OffectTypes", "camRotations", "offset", "Static", "justOnce", "speed",
      "camIndex"}},
    {"GameManager",
     {"Car", "CurrentCheckPoint", "currentVehicle", "StartPoint", "CoinText", "CoinEffect", "SelectedLevel",
      "SelectedCar", "track", "GameComplete", "GameOverSND"}},
    {"Track", {"FireParticle"}},
    {"CameraRotator", {"speed", "_transform"}},
    {"GameUiController", {"PauseMenu", "GameOverMenu", "GameCompletMenu"}},
    {"MainMenuScreens",
     {"currentScreen", "lastScreen", "MainMenuParent", "LoadingMenuParent", "PlayerSelectionParent", "CredtsMenuParent",
      "ByPopupMenuParent", "UnSufficentCoinsMenuParent", "LevelSelectionMenuParent",
      "UnsufficentCoinsForPlayerselectionMenu", "TotalCoinsParent", "controllselectionParent"}},
    {"MainMenu", {"MainMenuParent", "CreditsMenuParent", "StoreMunuParent", "PlayerSelectionmenuParent"}},
    {"CreditsMenu", {"CreditsMenuParent", "MainMenuParent"}},
    {"ControlSelection", {"LoadingMenuParent", "LevelSelectionParent", "ControlSelectionParent", "TotalCoinsParent"}},
    {"RestartLevel", {"count"}},
    {"LoadingRotation", {"LoadinBg"}},
    {"MainMenuButtons", {"ExistPanel", "RateUs", "GDPRPanel", "ispanel", "soundon", "soundoff"}},
    {"more_game", {"counter", "RateusObj"}},
    {"dailyBonus", {"mainMenu", "dailerewardmenu", "dayLocks"}},
    {"carSelection",
     {"carIndex", "uiCamera", "buttonRenders", "buttonTexture", "hit", "buyButton", "playButton", "buyPopUp",
      "loadingLevelObj", "menuObj", "carMeshObjs", "headingText", "carSpeedDisplayText", "carPriceDisplayText"}},
    {"Playerselection",
     {"PlayerIndex", "buyButton", "playButton", "LevelSelectionParent", "buyPopUp", "PlayerSelectionMenu",
      "MainMenuParent", "UnsufficentCoinsForPlayerselection", "PlayerMeshObjs", "PlayerNameText",
      "PlayerPriceDisplayText"}},
    {"buyPopUP", {"PlayerSelectionMenuParent", "buyPopUpMenuParent", "SelectBtn", "BuyBtn", "PlayerCost"}},
    {"UnsufficentCoinsForPlayerselection", {"UnsufficentCoinsForPlayerselectionMenu"}},
    {"UnsufficentCoinsMenu", {"UnsufficentMenu"}},
    {"SelectionScene",
     {"PlayerIndex", "buyButton", "playButton", "buyPopUp", "PlayerSelectionMenu", "UnsufficentCoinsForPlayerselection",
      "PlayerMeshObjs", "CarName", "CarPrice", "_Power", "_Suspension", "_Grip", "_Torque", "Power", "Suspension",
      "Grip", "Torque", "Price", "Name"}},
    {"SelectLevel", {"Level", "BtnClick"}},
    {"levelSelection",
     {"levelName", "PlayerSelectionMenu", "LevelSelectionParent", "playermeshobgects", "controllselection_parent"}},
    {"LockLevels", {"LocklevelName", "isThisForLevel1"}},
    {"StoreMenu",
     {"MagnetIndicators", "multiplierIndicators", "unSufficentCoinsParent", "mainMenuParent", "StoreMenuParent",
      "magnetCostText", "multiplierCostText", "MagnetFull", "MultiplayerFull"}},
    {"SoundController",
     {"Static", "ClickSound", "audioSources", "Clips", "ClipsName", "bgSound", "carEngine", "nitrousBG", "pichvolume"}},
    {"SoundPlayTime",
     {"playOnAwake", "loopCheck", "timer", "waitTime", "loopTime", "loopWaitTime", "flag", "sound01", "audioSource"}},
    {"AdsIds",
     {"admobBanner", "admobInterstial", "admobRewarded", "adsPosition", "pyloId", "moreGames", "ratesusAndroid",
      "privacypolicy", "admobBan", "admobInter", "admobReward", "_adsposition", "more_games", "rates_us",
      "privacy_policy"}},
    {"AdmobIntilization", {"bannerView", "interstitial", "rewardBasedVideo", "_instance"}},
    {"AdCaller", {"preference"}},
    {"WatchVideo", {"callBackObject", "instance"}},
    {"ToastMessage", {"Instance"}},
    {"takeScreenShot", {"currentSize", "key", "resolution"}},
    {"curveMove",
     {"curve", "speed", "QuickSlideOnEnable", "quickSlideDistance", "targetToReach", "incrementStep", "thisTransform"}},
    {"curveExample", {"target", "startFrom", "speed", "transSpeed", "ticks"}},
    {"HammerRotation", {"x_Angle", "y_Angle", "z_Angle", "Speed", "Delay"}},
};

// Walks the table, builds one component for a row through its registered factory and reads the
// row's fields through their getters. The check runs in one direction: a field that is registered
// but not listed in kFields goes unnoticed, so a new field needs an entry there to be covered. The
// component is attached to no object and no scene is loaded, so a getter has to cope with empty
// references and empty arrays.
TEST(ReadableFields, EveryFieldOfTheGamesComponentsReadsOnAFreshComponent) {
  // Rows do not depend on one another, since a new component is made for each. Reordering the
  // table changes only the order of the reports.
  for (const TypeFields& row : kFields) {
    // The registry hands out a plain pointer that this test does not free. It is null when no type
    // is registered under that name.
    const sg::TypeInfo* type = sg::TypeRegistry::instance().find(row.type);
    // This has to be fatal, because the next line dereferences the pointer. An unknown type
    // therefore returns from the test at once, and the rows after it are not checked in that run.
    ASSERT_NE(type, nullptr) << row.type;
    // The unique_ptr destroys the component at the end of the row. Reads within a row share the
    // instance, so a getter with side effects would be seen by the reads that follow it.
    std::unique_ptr<sg::Component> c = type->factory();
    for (const char* name : row.fields) {
      // For the row "TotalCoins" this asks for "Static", then "TotalCoinstext", then "totalCoins".
      // The result is null when the type exposes no such name.
      const sg::FieldInfo* f = type->field(name);
      if (!f) {
        // A non-fatal failure, so one run reports the unreadable names of a row together instead
        // of stopping at the first.
        ADD_FAILURE() << row.type << "." << name << " is not readable";
        // Goes on to the next name, because the read below would dereference the null field.
        continue;
      }
      // What is checked is that the getter returns without throwing. The value itself is dropped,
      // so a wrong default would still pass, and a crash inside the getter would end the program,
      // not count as a failed expectation.
      EXPECT_NO_THROW(f->get(c.get())) << row.type << "." << name;
    }
  }
}

}  // namespace
