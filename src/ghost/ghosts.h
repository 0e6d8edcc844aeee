#pragma once
// Racing the best run: the recorder that follows the player's vehicle through a run, the ghost
// that drives a stored run's line in step with the run clock, and the save's side of both (a new
// best time and its ghost are written in one transaction).
//
// A ghost only draws: it has no body and no collider, so it never touches the run, and nothing a
// rule reads is changed by it. The setting "ghosts" set to "off" shows none (recording goes on).
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ghost/ghost_run.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics_components.h"

namespace sg {
class PrefsStore;
class Settings;
}  // namespace sg

// Records the vehicle it follows every second physics step. All memory is taken, and written
// once, when it wakes: a step only copies poses into it, with no allocation and no page fault.
class GhostRecorder : public sg::Component {
 public:
  // Whether the vehicle's nitrous burns; none: never.
  std::function<bool()> nitrous;

  // Follows `vehicle` from the next step on (a race's vehicle is replaced when it respawns);
  // nullptr holds the last pose. `tyres` are the objects the vehicle keeps on its wheels: their
  // pose in the vehicle's frame is read straight from the scene, which costs a fraction of asking
  // the physics for each wheel's pose again. Without them the wheels' own poses are recorded.
  void follow(sg::GameObject* vehicle, std::span<const sg::Handle<sg::GameObject>> tyres = {});
  void awake() override;
  void fixedUpdate() override;

  // The recording as a run of `level` and `vehicle` with the finish time `seconds`: `run` gets
  // all but the samples, and the samples up to the finish are returned where the recorder keeps
  // them (good until it records again: a run's file is written straight from them). None when
  // there is none to keep (nothing recorded, or the run outlasted the recording).
  std::span<const ghost::Sample> finish(std::string_view level, int vehicle, float seconds, ghost::Run& run) const;
  std::size_t sampleCount() const { return count_; }
  sg::GameObject* target() const { return target_.get(); }

 private:
  void sample();

  sg::Handle<sg::GameObject> target_;
  std::array<sg::Handle<sg::WheelCollider>, ghost::kMaxWheels> wheels_;
  std::array<sg::Handle<sg::GameObject>, ghost::kMaxWheels> tyres_;
  std::array<float, ghost::kMaxWheels> radius_{};
  std::size_t wheelCount_ = 0;
  // Every sample a run can have, made (and its memory touched) when the recorder wakes.
  std::vector<ghost::Sample> samples_;
  std::size_t count_ = 0;
  ghost::Sample last_;
  int steps_ = 0;
  bool overflowed_ = false;
};

// Drives a run's line: its object takes the run's pose at the run clock, its tyres (children
// "Wheel0".."Wheel3") their recorded poses. It counts physics steps, like the recorder, so that
// the ghost is where the recorded vehicle was at the same moment of the run.
class GhostCar : public sg::Component {
 public:
  // Builds the translucent look of `look` (the player's vehicle) under this object and plays `run`.
  void play(std::shared_ptr<const ghost::Run> run, const sg::GameObject* look, const sg::Vector3& tint);
  void fixedUpdate() override;
  void lateUpdate() override;
  // Puts the ghost where the run is at `seconds` (the replay's own clock).
  void showAt(float seconds);

  float clock() const { return static_cast<float>(steps_) * sg::Time::kFixedDeltaTime; }
  const ghost::Run* run() const { return run_.get(); }

 private:
  std::shared_ptr<const ghost::Run> run_;
  std::array<sg::Handle<sg::GameObject>, ghost::kMaxWheels> wheels_;
  int steps_ = 0;
};

namespace ghost {

inline constexpr float kGhostAlpha = 0.4f;

// Whether the settings let ghosts show.
bool enabled(const sg::Settings& settings);
// The run stored under `key`; false when there is none or it does not read.
bool load(const sg::PrefsStore& prefs, std::string_view key, Run& out);
// A new best: `run` becomes the ghost of its level and vehicle and, with `bestTimeKey` given,
// run.time that key's value, both in one transaction of the save.
bool storeBest(sg::PrefsStore& prefs, const Run& run, std::string_view bestTimeKey);
// The same with `samples` in place of the run's own (a recorder's, see GhostRecorder::finish).
bool storeBest(sg::PrefsStore& prefs, const Run& run, std::span<const Sample> samples, std::string_view bestTimeKey);
// A new best time without a recording to go with it: the old ghost goes in the same transaction.
bool storeBestWithoutRun(sg::PrefsStore& prefs, std::string_view level, int vehicle, std::string_view bestTimeKey,
                         float seconds);
// The time of the stored best run of (level, vehicle); 0 when there is none.
float bestRunTime(const sg::PrefsStore& prefs, std::string_view level, int vehicle);

// At a run's start: `owner`'s object gets the recorder, which follows `vehicle`, and the stored
// ghosts of (level, vehicle), the best and an imported one, drive beside it unless the settings
// say "off". Returns the recorder.
GhostRecorder* startRun(sg::Component& owner, sg::GameObject* vehicle, std::string_view level, int vehicleIndex);
// A ghost object driving `run`, built in owner's scene; nullptr when the scene is gone.
GhostCar* spawnGhost(sg::Component& owner, std::shared_ptr<const Run> run, const sg::GameObject* look,
                     const sg::Vector3& tint, std::string_view name);

}  // namespace ghost
