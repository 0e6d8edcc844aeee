#pragma once
// The frame loop and the services every component reaches through its scene.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

namespace sg {

class PrefsStore;
class Assets;

// The physics side of the fixed step: moves bodies and reports contacts. Installed by the
// physics layer; without one the fixed step still runs every component's fixed update.
class PhysicsStepper {
 public:
  virtual ~PhysicsStepper() = default;
  virtual void fixedStep(float dt) = 0;
  virtual void sceneUnloading() {}
};

class Runtime {
 public:
  static constexpr double kDefaultFrameTime = 1.0 / 60.0;

  explicit Runtime(std::unique_ptr<PrefsStore> prefs);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Log& log() { return log_; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  Device& device() { return device_; }
  Audio& audio() { return audio_; }
  Settings& settings() { return settings_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  PrefsStore& prefs() { return *prefs_; }
  void replacePrefs(std::unique_ptr<PrefsStore> prefs);
  // Scene files, templates and clips; also makes the scene manager load scenes from files.
  void setAssets(std::unique_ptr<Assets> assets);
  Assets* assets() const { return assets_.get(); }
  void setPhysics(std::unique_ptr<PhysicsStepper> p) { physics_ = std::move(p); }
  PhysicsStepper* physics() const { return physics_.get(); }

  void setFrameTime(double seconds) { frameTime_ = seconds; }
  double frameTime() const { return frameTime_; }

  // Widget events for the next frame's UI pass.
  void queuePointerDown(const std::string& objectName);
  void queuePointerUp(const std::string& objectName);
  void queueClick(const std::string& objectName);

  // One frame in the fixed order of the game loop.
  void frame();
  void frames(int n) {
    for (int k = 0; k < n; ++k) frame();
  }

  // True while a frame runs (its components' hooks are on the stack).
  bool inFrame() const { return inFrame_; }

  // Called by the scene manager before the active scene goes.
  void onSceneUnloading();

 private:
  struct UiEvent {
    enum Kind { Down, Up, Click } kind;
    std::string name;
  };
  void runUiEvents();

  Log log_;
  Time time_;
  Input input_;
  Device device_;
  Audio audio_;
  Settings settings_;
  Scheduler scheduler_{log_};
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<PhysicsStepper> physics_;
  std::unique_ptr<SceneManager> scenes_;
  double frameTime_ = kDefaultFrameTime;
  std::vector<UiEvent> uiQueued_;
  bool inFrame_ = false;
};

}  // namespace sg
