#include "app/replay.h"

#include <cmath>
#include <memory>
#include <ostream>

#include "app/ghost_files.h"
#include "app/play.h"
#include "ghost/ghosts.h"
#include "platform/core/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene3d/components.h"
#ifdef SG_VIDEO_FILES
#include "platform/video/video_file.h"
#endif

namespace app {

namespace {

// The replay itself, on a host with an in-memory store holding the run.
class Replay {
 public:
  Replay(const ReplayOptions& options, std::vector<std::uint8_t> run, float seconds)
      : options_(options), bytes_(std::move(run)), seconds_(seconds) {}

  // Loads the level with the run as its ghost, puts the player's vehicle away and takes the camera.
  bool begin(Host& host, std::string& error) {
    sg::Runtime& rt = host.runtime();
    sg::PrefsStore& prefs = rt.prefs();
    prefs.setBlob(ghost::bestKey(options_.level, options_.vehicle), bytes_);
    rt.settings().set("ghosts", "on");
    const bool race = options_.level.find(' ') != std::string::npos;
    if (race) {
      // "Level 3" -> the race's level number; the race reads it and the vehicle from the store.
      prefs.setInt("SelectedLevel", std::stoi(options_.level.substr(options_.level.rfind(' ') + 1)));
      prefs.setInt("SelectedCar", options_.vehicle);
    }
    if (!rt.scenes().loadNow(race ? "GamePlay" : options_.level, &error)) return false;
    rt.frame();  // the run starts: the ghost appears beside the vehicle
    sg::GameObject* ghostObject = rt.scenes().find("Ghost");
    const GhostRecorder* recorder = nullptr;
    for (sg::Scene* s : rt.scenes().loadedScenes())
      if ((recorder = s->findObjectOfType<GhostRecorder>()) != nullptr) break;
    if (ghostObject == nullptr || recorder == nullptr) {
      error = options_.level + ": the level shows no ghost to replay";
      return false;
    }
    ghost_ = ghostObject;
    if (sg::GameObject* vehicle = recorder->target()) vehicle->setActive(false);
    // A replay is watched, not played: no clock, buttons or pedals over it.
    if (sg::GameObject* hud = rt.scenes().find("HUD")) hud->setActive(false);
    // The replay shows the run itself, not a see-through ghost of it.
    showSolid(*ghostObject);
    if (sg::Camera* cam = sg::Camera::main(rt.scenes())) {
      camera_ = &cam->gameObject();
      // The level's camera scripts follow the player; the replay's camera follows the run.
      for (const auto& c : camera_->components())
        if (c.get() != cam) c->setEnabled(false);
    }
    follow(1.0f);
    return true;
  }

  // After each frame: the camera follows; false once the run is over (a second past its finish).
  bool afterFrame(Host& host) {
    ++frames_;
    follow(0.12f);
    const auto* car = ghost_ ? ghost_->getComponent<GhostCar>() : nullptr;
    if (car == nullptr) return false;
    if (options_.maxFrames > 0 && frames_ >= options_.maxFrames) return false;
    (void)host;
    return car->clock() < seconds_ + 1.0f;
  }

 private:
  static void showSolid(sg::GameObject& o) {
    if (auto* r = o.getComponent<sg::Renderer>()) r->alpha = 1.0f;
    for (const auto& child : o.children()) showSolid(*child);
  }

  // Behind and above the run, turned to it; `blend` of the way from where the camera was.
  void follow(float blend) {
    sg::GameObject* g = ghost_.get();
    sg::GameObject* cam = camera_.get();
    if (g == nullptr || cam == nullptr) return;
    const sg::Vector3 at = g->transform().position();
    sg::Vector3 back = g->transform().rotation() * sg::Vector3{0, 0, -1};
    back.y = 0;
    back = back.sqrMagnitude() > 1e-6f ? back.normalized() : sg::Vector3{0, 0, -1};
    const sg::Vector3 want = at + back * 9.0f + sg::Vector3{0, 3.5f, 0};
    const sg::Vector3 from = sg::lerp(cam->transform().position(), want, blend);
    cam->transform().setPosition(from);
    const sg::Vector3 look = (at + sg::Vector3{0, 1.0f, 0}) - from;
    if (look.sqrMagnitude() > 1e-6f)
      cam->transform().setRotation(sg::Quaternion::lookRotation(look, sg::Vector3::up()));
  }

  ReplayOptions options_;
  std::vector<std::uint8_t> bytes_;
  float seconds_;
  sg::Handle<sg::GameObject> ghost_;
  sg::Handle<sg::GameObject> camera_;
  int frames_ = 0;
};

}  // namespace

int runReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
  // The run comes from the save, which is only read and let go at once.
  std::vector<std::uint8_t> bytes;
  ghost::Run run;
  {
    HostOptions reading = options.host;
    reading.echoLog = false;
    std::unique_ptr<Host> host;
    try {
      host = std::make_unique<Host>(reading);
    } catch (const std::exception& e) {
      err << "stuntgame: " << e.what() << "\n";
      return 2;
    }
    sg::Runtime& rt = host->runtime();
    if (!ghostLevelKnown(rt, options.level, options.vehicle)) {
      err << "stuntgame: no level \"" << options.level << "\" with vehicle " << options.vehicle << " in this game\n";
      return 2;
    }
    const std::vector<std::uint8_t>* stored = rt.prefs().getBlob(ghost::bestKey(options.level, options.vehicle));
    if (stored == nullptr || !ghost::load(rt.prefs(), ghost::bestKey(options.level, options.vehicle), run)) {
      err << "stuntgame: \"" << options.level << "\" has no best run with vehicle " << options.vehicle
          << " to replay\n";
      return 1;
    }
    bytes = *stored;
  }
  HostOptions playing = options.host;
  playing.memoryPrefs = true;
  playing.prefsPath.clear();
  Replay replay(options, std::move(bytes), run.time);

  if (options.video.empty()) {
    PlayOptions play;
    play.host = playing;
    play.setup = [&](Host& host, std::string& error) { return replay.begin(host, error); };
    play.afterFrame = [&](Host& host) { return replay.afterFrame(host); };
    play.banner = "replaying the best run of " + options.level + "; close the window to stop";
    return runPlay(play, out, err);
  }

#ifndef SG_VIDEO_FILES
  err << "stuntgame: this build writes no video files: --video needs the desktop build\n";
  return 2;
#else
  playing.echoLog = false;
  std::unique_ptr<Host> host;
  try {
    host = std::make_unique<Host>(playing);
  } catch (const std::exception& e) {
    err << "stuntgame: " << e.what() << "\n";
    return 2;
  }
  std::string error;
  const int fps = static_cast<int>(std::lround(1.0 / host->runtime().frameTime()));
  const int width = options.host.screenWidth & ~1, height = options.host.screenHeight & ~1;
  auto video = sg::VideoFile::create(options.video, width, height, fps, error);
  if (!video || !replay.begin(*host, error)) {
    err << "stuntgame: " << error << "\n";
    return 2;
  }
  sg::RgbaImage frame;
  do {
    if (!host->picture(width, height, frame, error) || !video->add(frame, error)) {
      err << "stuntgame: " << error << "\n";
      return 2;
    }
    host->runtime().frame();
  } while (replay.afterFrame(*host));
  if (!video->finish(error)) {
    err << "stuntgame: " << error << "\n";
    return 2;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(video->frames()) / fps);
  out << "wrote the best run of " << options.level << " to " << options.video << ": " << video->frames()
      << " frames at " << fps << " frames a second (" << seconds << " s, " << video->codecName() << ")\n";
  return 0;
#endif
}

}  // namespace app
