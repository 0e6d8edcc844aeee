#pragma once
// The checkpoint race: loads the chosen level template, spawns the chosen kit vehicle on the
// start point, counts coins into "GameCoin", takes checkpoints as respawn points, respawns the
// vehicle 2 s after it left the world bounds, fails the level on fire, and runs the finish:
// 2 s more of driving, then the frozen vehicle with the camera circling it, and 5 s later the
// level-complete popup of `GameUiController` on the same object.
//
// With the magnet upgrade ("MagnetPower" above 0) coins within reach fly to the vehicle and are
// taken by the same contact rule as any other coin.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/widgets.h"

namespace sg {
class KitCarController;
class KitCamera;
}  // namespace sg

class GameManager : public sg::Component {
 public:
  std::vector<sg::TemplateRef> Car;  // vehicle templates by "SelectedCar" index
  sg::Handle<sg::GameObject> CurrentCheckPoint;
  sg::Handle<sg::GameObject> StartPoint;
  sg::Handle<sg::Text> CoinText;
  sg::Handle<sg::AudioSource> CoinEffect;
  sg::Handle<sg::AudioSource> GameComplete;
  sg::Handle<sg::AudioSource> GameOverSND;
  // Reach of the magnet at each upgrade level, metres per level, and the coins' flying speed.
  float magnetRangePerLevel = 3.0f;
  float magnetSpeed = 25.0f;

  void start() override;
  void update() override;

  void SpawnCar();
  void DestroyCar();
  void CountCoin();
  void GameOver();
  void LevelFail();
  void CrossFinishLine();
  void SwitchCamera();
  void RestartGame();

  sg::GameObject* currentVehicle() const { return currentVehicle_.get(); }
  sg::GameObject* track() const { return track_.get(); }
  int selectedLevel() const { return SelectedLevel_; }
  int selectedCar() const { return SelectedCar_; }
  float magnetRange() const { return magnetRange_; }
  // Coins the level started with.
  int levelCoins() const { return levelCoins_; }
  // Game seconds from the race start to the finish line; negative until it is reached.
  float finishTime() const { return finishTime_; }

 private:
  friend struct GameManagerRegistration;

  void ShowCoin();
  void PlayCoinEffect();
  sg::Routine CallGameOver();
  void freezeFirstVehicle();
  void keepGhostIfBest();
  // The ghost recorder follows the current vehicle, a respawned one too.
  void recordVehicle();
  void loadTrack();
  void pullCoins();

  sg::Handle<sg::GameObject> currentVehicle_;
  int SelectedLevel_ = 1;
  int SelectedCar_ = 0;
  sg::Handle<sg::GameObject> track_;
  float magnetRange_ = 0.0f;
  float finishTime_ = -1.0f;
  int levelCoins_ = 0;
  std::vector<sg::Handle<sg::GameObject>> coins_;
};
