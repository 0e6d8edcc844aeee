/*
 * Builds a race from the saved level and vehicle numbers, then reacts to PlayerCollider, which
 * reports coins, fire, leaving the bounds and the finish. finishTime_ divides the race in two: it
 * is negative while the race runs, and once it is set DestroyCar does nothing. Setup order
 * matters, because loadTrack and SpawnCar may correct the saved numbers before the ghost run
 * starts with them. The vehicle, track and coins are held through handles that are tested again
 * before use, since a respawn or a taken coin removes the object behind them. The frame update
 * only moves coins for the magnet; counting is left to the contact.
 */
#include "race/game_manager.h"

#include "ghost/ghosts.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/prototype.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/math/math_util.h"
#include "platform/physics/physics_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle_kit/kit_camera.h"
#include "platform/vehicle_kit/kit_car_controller.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"
#include "race/camera_rotator.h"
#include "race/game_ui_controller.h"
#include "race/track.h"

// Track is a header-only component, so its registration is kept here beside the code that uses it.
SG_COMPONENT(Track) { t.field("FireParticle", &Track::FireParticle); }

// A friend of GameManager, which lets it take the addresses of private members such as
// finishTime_. The registered names drop the trailing underscore, so the text and the member
// differ.
struct GameManagerRegistration {
  static void describe(sg::TypeBuilder<GameManager>& t) {
    t.field("Car", &GameManager::Car)
        .field("CurrentCheckPoint", &GameManager::CurrentCheckPoint)
        .field("currentVehicle", &GameManager::currentVehicle_)
        .field("StartPoint", &GameManager::StartPoint)
        .field("CoinText", &GameManager::CoinText)
        .field("CoinEffect", &GameManager::CoinEffect)
        .field("SelectedLevel", &GameManager::SelectedLevel_)
        .field("SelectedCar", &GameManager::SelectedCar_)
        .field("track", &GameManager::track_)
        .field("GameComplete", &GameManager::GameComplete)
        .field("GameOverSND", &GameManager::GameOverSND)
        .field("magnetRangePerLevel", &GameManager::magnetRangePerLevel)
        .field("magnetSpeed", &GameManager::magnetSpeed)
        .field("magnetRange", &GameManager::magnetRange_)
        .field("finishTime", &GameManager::finishTime_)
        .method("SpawnCar", &GameManager::SpawnCar)
        .method("DestroyCar", &GameManager::DestroyCar)
        .method("CountCoin", &GameManager::CountCoin)
        .method("GameOver", &GameManager::GameOver)
        .method("LevelFail", &GameManager::LevelFail)
        .method("CrossFinishLine", &GameManager::CrossFinishLine)
        .method("SwitchCamera", &GameManager::SwitchCamera)
        .method("RestartGame", &GameManager::RestartGame);
  }
};

SG_COMPONENT(GameManager) { GameManagerRegistration::describe(t); }

namespace {

// PlayerCollider and RaceHud match the same text in their own code. All three have to change
// together, or coins would be pulled, counted and displayed by different rules.
constexpr const char* kCoinName = "coin timer";

// Level 3 gives "Level 3". The text is both the template's name and the level key of the ghost,
// and GameUiController builds the same form to look for a following level.
std::string levelTemplate(int level) { return "Level " + std::to_string(level); }

bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Walks the whole tree, the root included, and matches part of the name, so numbered copies such
// as "coin timer (2)" count as well.
void collectCoins(sg::GameObject& o, std::vector<sg::Handle<sg::GameObject>>& out) {
  if (contains(o.name(), kCoinName)) out.emplace_back(&o);
  for (const auto& c : o.children()) collectCoins(*c, out);
}

}  // namespace

void GameManager::start() {
  SelectedCar_ = prefs().getInt(keys::kSelectedCar, 0);
  SelectedLevel_ = prefs().getInt(keys::kSelectedLevel, 0);
  log().line("Current Level: " + std::to_string(SelectedLevel_));
  loadTrack();
  // Upgrade level 2 at 3.0 per level gives a reach of 6.0; level 0 gives 0, which makes update
  // skip the magnet altogether.
  magnetRange_ = static_cast<float>(prefs().getInt(keys::kMagnetPower, 0)) * magnetRangePerLevel;
  ShowCoin();
  // Comes after loadTrack and before the ghost run: an index outside Car is replaced by 0 in here,
  // and the run must start under the vehicle really driven.
  SpawnCar();
  // Every race is recorded for the ghost of its level and vehicle; a respawned vehicle is followed.
  ghost::startRun(*this, currentVehicle_.get(), levelTemplate(SelectedLevel_), SelectedCar_);
  // SpawnCar has already made this call once, but ahead of startRun; the repeat hands over the
  // vehicle again now that the run is set up.
  recordVehicle();
}

void GameManager::loadTrack() {
  sg::Services& services = this->services();
  sg::Scene* scene = gameObject().scene();
  if (scene == nullptr) return;
  // Level 1 is excluded because it is the fallback itself. If its template is absent too,
  // loadTemplate below reports the error and the race goes on with an empty track_ and no coins.
  if (!services.hasTemplate(levelTemplate(SelectedLevel_)) && SelectedLevel_ != 1) {
    // A level number without a template (the next level after the last one): the player gets
    // the first level rather than an empty scene, and the popups see the level being played.
    log().line("GameManager: no level template \"" + levelTemplate(SelectedLevel_) + "\"; starting \"" +
               levelTemplate(1) + "\" instead");
    SelectedLevel_ = 1;
    prefs().setInt(keys::kSelectedLevel, SelectedLevel_);
  }
  std::string error;
  auto level = services.loadTemplate(levelTemplate(SelectedLevel_), error);
  if (!level) {
    log().line("GameManager: " + error);
    return;
  }
  // The celebration waits, switched off, for the finish.
  if (Track* t = level->getComponent<Track>())
    if (sg::GameObject* fx = t->FireParticle.get()) fx->setActive(false);
  // Ownership passes to the scene here, so level must not be used afterwards; the coins are
  // gathered through the track_ handle instead.
  track_ = scene->adopt(std::move(level));
  coins_.clear();
  if (sg::GameObject* tr = track_.get()) collectCoins(*tr, coins_);
  // Fixed at load: coins_ shrinks as coins are taken, while this keeps the starting number.
  levelCoins_ = static_cast<int>(coins_.size());
}

void GameManager::ShowCoin() {
  if (sg::Text* label = CoinText.get()) label->text = std::to_string(prefs().getInt(keys::kGameCoin, 0));
}

void GameManager::SpawnCar() {
  sg::Vector3 p;
  sg::Quaternion q;
  sg::GameObject* checkpoint = CurrentCheckPoint.get();
  // A checkpoint within 0.00001 of the world origin (1e-10 squared) counts as none, and the start
  // point is used. A reached checkpoint has been switched off by PlayerCollider, but its pose can
  // still be read.
  if (checkpoint != nullptr && checkpoint->transform().position().sqrMagnitude() >= 1e-10f) {
    checkpoint->transform().worldPose(p, q);
  } else if (sg::GameObject* start = StartPoint.get()) {
    start->transform().worldPose(p, q);
  }
  if (Car.empty()) {
    log().line("GameManager: no vehicle templates in Car");
    return;
  }
  if (SelectedCar_ < 0 || SelectedCar_ >= static_cast<int>(Car.size())) {
    log().line("GameManager: no vehicle " + std::to_string(SelectedCar_) + " in Car; starting vehicle 0 instead");
    SelectedCar_ = 0;
  }
  // Only the heading of the spawn point is kept.
  sg::Quaternion heading(0.0f, q.y, 0.0f, q.w);
  // Dropping x and z leaves a quaternion that is no longer of unit length: y = w = 0.6 becomes
  // 0.707 each, a quarter turn about the vertical. When y and w are both 0 there is no length to
  // divide by, so identity is used.
  heading = heading.y == 0.0f && heading.w == 0.0f ? sg::Quaternion::identity() : heading.normalized();
  // Placed one unit above the spawn pose, so the vehicle drops onto the road instead of starting
  // inside it.
  sg::GameObject* vehicle = instantiate(Car[static_cast<std::size_t>(SelectedCar_)], p + sg::Vector3(0, 1, 0), heading);
  currentVehicle_ = vehicle;
  if (vehicle == nullptr) return;
  if (auto* kit = vehicle->getComponent<sg::KitCarController>()) kit->canControl = true;
  if (auto* cam = scenes().findObjectOfType<sg::KitCamera>()) cam->SetPlayerCar(vehicle);
  recordVehicle();
}

void GameManager::DestroyCar() {
  // Once the finish has begun the vehicle stays: the finish freezes it and the camera circles it
  // wherever it went after the line.
  if (finishTime_ >= 0.0f) return;
  if (sg::GameObject* v = currentVehicle_.get()) destroy(*v);
  if (sg::AudioSource* s = GameOverSND.get()) s->play();
  // The method is named by text, the same text that describe registers, so a rename has to touch
  // both. Until it runs currentVehicle_ has no live vehicle, which pullCoins and recordVehicle
  // allow for.
  invoke("SpawnCar", 2.0f);
}

void GameManager::CountCoin() {
  // Saved with every coin, so coins stay counted when the race is failed or restarted. The
  // saturating add holds the total at the largest int instead of wrapping round.
  prefs().setInt(keys::kGameCoin, progress::saturatedAdd(prefs().getInt(keys::kGameCoin, 0), 1));
  ShowCoin();
  PlayCoinEffect();
}

void GameManager::PlayCoinEffect() {
  sg::AudioSource* source = CoinEffect.get();
  sg::Scene* scene = gameObject().scene();
  if (source == nullptr || scene == nullptr) return;
  // A copy of the coin sound's whole object, its children and their components included: its
  // source plays as soon as the copy exists.
  const sg::GameObject& original = source->gameObject();
  std::unique_ptr<sg::GameObject> made = sg::Prototype::copyOf(original);
  made->setName(original.name() + " (Clone)");
  sg::GameObject* copy = scene->adopt(std::move(made));
  // Each copy lives for one second, so coins taken in quick succession can sound over one another
  // without the copies piling up in the scene.
  destroy(*copy, 1.0f);
}

void GameManager::GameOver() {
  // Only the first call sets the time and compares the ghost, so crossing the line again cannot
  // change the result. The time is set first because keepGhostIfBest reads it.
  if (finishTime_ < 0.0f) {
    finishTime_ = time().timeSinceLevelLoad();
    keepGhostIfBest();
  }
  startRoutine(CallGameOver());
}

void GameManager::recordVehicle() {
  auto* recorder = gameObject().getComponent<GhostRecorder>();
  if (recorder == nullptr) return;
  sg::GameObject* vehicle = currentVehicle_.get();
  const auto* kit = vehicle != nullptr ? vehicle->getComponent<sg::KitCarController>() : nullptr;
  if (kit != nullptr)
    recorder->follow(vehicle, kit->wheelMeshes);
  else
    recorder->follow(vehicle);
}

// The race's best time per level and vehicle is its ghost's: a faster finish replaces the ghost.
void GameManager::keepGhostIfBest() {
  const auto* recorder = gameObject().getComponent<GhostRecorder>();
  if (recorder == nullptr) return;
  const std::string level = levelTemplate(SelectedLevel_);
  const float best = ghost::bestRunTime(prefs(), level, SelectedCar_);
  // A best time of 0 or less means none is stored yet. Against a best of 62.0 s, 61.5 s goes on to
  // be stored, while an equal 62.0 s leaves the old ghost in place.
  if (!(best <= 0.0f || finishTime_ < best)) return;
  ghost::Run run;
  // With no samples recorded nothing is stored, and the earlier best remains.
  if (const auto samples = recorder->finish(level, SelectedCar_, finishTime_, run); !samples.empty())
    ghost::storeBest(prefs(), run, samples, {});
}

// Measured from the line, the freeze and the camera come at 2 s and the popup at 7 s. Raising the
// popup also saves the level's unlock, so that is written at 7 s too.
sg::Routine GameManager::CallGameOver() {
  co_await sg::WaitForSeconds{2.0f};
  freezeFirstVehicle();
  SwitchCamera();
  co_await sg::WaitForSeconds{5.0f};
  CrossFinishLine();
}

// Other code reads the kinematic state as "frozen": the magnet stops pulling, PlayerCollider
// ignores the end of contact with the bounds, and RaceHud shows a speed of 0.
void GameManager::freezeFirstVehicle() {
  if (auto* kit = scenes().findObjectOfType<sg::KitCarController>())
    if (sg::Rigidbody* rb = kit->body()) rb->setKinematic(true);
}

void GameManager::LevelFail() {
  freezeFirstVehicle();
  if (auto* ui = gameObject().getComponent<GameUiController>()) ui->ActiveGameOverPopUp();
}

void GameManager::CrossFinishLine() {
  freezeFirstVehicle();
  if (auto* ui = gameObject().getComponent<GameUiController>()) ui->ActiveGameCompletePopUp();
}

void GameManager::SwitchCamera() {
  sg::Scene* scene = gameObject().scene();
  if (scene == nullptr) return;
  sg::GameObject* pivot = scene->createObject("CameraPivot");
  // The vehicle may have left the bounds in its last 2 s: circle where the kit vehicle is.
  if (sg::GameObject* v = currentVehicle_.get())
    pivot->transform().setPosition(v->transform().position());
  else if (auto* kit = scenes().findObjectOfType<sg::KitCarController>())
    pivot->transform().setPosition(kit->transform().position());
  if (auto* cam = scenes().findObjectOfType<sg::KitCamera>()) {
    // Switched off before the camera is posed, since a running follow camera would overwrite the
    // pose set below.
    cam->setEnabled(false);
    sg::GameObject& camObject = cam->gameObject();
    scene->setParent(camObject, pivot, true);
    camObject.transform().setLocalScale(sg::Vector3::one());
    // Its _transform stays unset, so it turns the pivot itself, and the camera swings round as the
    // pivot's child. At the default 3 degrees per second, the 5 s before the popup cover 15
    // degrees.
    pivot->addComponent<CameraRotator>();
    // Local values, so they must follow the reparenting. The camera stays 10.36 out from the
    // pivot's axis and 9.77 above it, about 14.24 away in a straight line.
    camObject.transform().setLocalPosition({-10.36f, 9.77f, 0.0f});
    camObject.transform().setEulerAngles({29.0f, 96.0f, 0.0f});
  } else {
    pivot->addComponent<CameraRotator>();
  }
  if (sg::GameObject* tr = track_.get())
    if (Track* t = tr->getComponent<Track>())
      if (sg::GameObject* fx = t->FireParticle.get()) fx->setActive(true);
  if (sg::AudioSource* s = GameComplete.get()) s->play();
}

void GameManager::RestartGame() { scenes().loadScene(scenes().activeSceneName()); }

void GameManager::update() {
  if (magnetRange_ > 0.0f) pullCoins();
}

void GameManager::pullCoins() {
  sg::GameObject* v = currentVehicle_.get();
  if (v == nullptr) return;
  const auto* kit = v->getComponent<sg::KitCarController>();
  const sg::Rigidbody* rb = kit ? kit->body() : nullptr;
  if (rb != nullptr && rb->kinematic()) return;  // a frozen vehicle collects nothing more
  const sg::Vector3 to = v->transform().position();
  const float step = magnetSpeed * time().deltaTime();
  const float reach2 = magnetRange_ * magnetRange_;
  // Handles of coins already destroyed go first; the loop below relies on this and uses each coin
  // without a null test.
  std::erase_if(coins_, [](const sg::Handle<sg::GameObject>& h) { return !h; });
  for (const auto& h : coins_) {
    sg::GameObject* coin = h.get();
    if (!coin->activeInHierarchy() || coin->isMarkedForDestroy()) continue;
    const sg::Vector3 at = coin->transform().position();
    // Compares squares to spare a root: with a reach of 6, a coin is pulled when its squared
    // distance is at most 36.
    if ((at - to).sqrMagnitude() > reach2) continue;
    // At 25 units per second a 0.02 s frame moves a coin 0.5, and moveTowards stops at the vehicle
    // rather than passing it. The coin is then taken by PlayerCollider's trigger.
    coin->transform().setPosition(sg::moveTowards(at, to, step));
  }
}
