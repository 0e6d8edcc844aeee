#pragma once
// The frame loop and the services every component reaches through its scene.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_simulated/simulated_ads.h"
#include "platform/android_simulated/simulated_android.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/physics_stepper.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

namespace sg {

class PrefsStore;
class Assets;

class Runtime final : public Services {
 public:
  static constexpr double kDefaultFrameTime = 1.0 / 60.0;

  explicit Runtime(std::unique_ptr<PrefsStore> prefs);
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Log& log() override { return log_; }
  Time& time() override { return time_; }
  Input& input() override { return input_; }
  Device& device() override { return device_; }
  Audio& audio() { return audio_; }
  Settings& settings() override { return settings_; }
  Scheduler& scheduler() override { return scheduler_; }
  SceneManager& scenes() override { return *scenes_; }
  PrefsStore& prefs() override { return *prefs_; }
  GameObject* instantiate(Scene& scene, const std::string& name, const Vector3& position, const Quaternion& rotation,
                          GameObject* parent = nullptr) override;
  bool hasTemplate(const std::string& name) const override;
  std::unique_ptr<GameObject> loadTemplate(const std::string& name, std::string& error) override;
  void replacePrefs(std::unique_ptr<PrefsStore> prefs);
  // Scene files, templates and clips; also makes the scene manager load scenes from files.
  void setAssets(std::unique_ptr<Assets> assets);
  Assets* assets() const { return assets_.get(); }
  // The two ad networks and Android's Java side, simulated. Components find them in their typed
  // slots (ads::FirstAdNetwork, ads::SecondAdNetwork, android::JavaBridge); tools drive the
  // simulations through these.
  ads::SimulatedAds& simulatedAds() { return *ads_; }
  android::SimulatedAndroid& simulatedAndroid() { return *android_; }
  // Waits for Android's UI thread to run what it was handed and brings its log lines into the
  // game's log. Runs at the end of every frame; tools call it before they read toasts.
  void syncAndroid();

  void setPhysics(std::unique_ptr<PhysicsStepper> p) override { physics_ = std::move(p); }
  PhysicsStepper* physics() const { return physics_.get(); }

  void setFrameTime(double seconds) { frameTime_ = seconds; }
  double frameTime() const { return frameTime_; }

  // Widget events for the next frame's UI pass, of pointer `pointer` (0: the primary one).
  void queuePointerDown(const std::string& objectName, int pointer = 0);
  void queuePointerUp(const std::string& objectName, int pointer = 0);
  void queueClick(const std::string& objectName);

  // One frame in the fixed order of the game loop.
  void frame();
  void frames(int n) {
    for (int k = 0; k < n; ++k) frame();
  }

  // True while a frame runs (its components' hooks are on the stack).
  bool inFrame() const override { return inFrame_; }

 private:
  struct UiEvent {
    enum Kind { Down, Up, Click } kind;
    std::string name;
    int pointer = 0;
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
  std::unique_ptr<ads::SimulatedAds> ads_ = std::make_unique<ads::SimulatedAds>();
  std::unique_ptr<android::SimulatedAndroid> android_ = std::make_unique<android::SimulatedAndroid>();
  std::unique_ptr<SceneManager> scenes_;
  double frameTime_ = kDefaultFrameTime;
  std::vector<UiEvent> uiQueued_;
  bool inFrame_ = false;
};

}  // namespace sg
