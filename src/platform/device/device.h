#pragma once
// Device services the game reaches: quit, browser, screen, network, platform and the local date.
// Toasts are Android's: see platform/android.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sg {

struct LocalDate {
  int year = 2026;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int dayOfYear() const;
  bool operator==(const LocalDate&) const = default;
};

// Parses YYYY-MM-DD with a real calendar date; false otherwise.
bool parseLocalDate(const std::string& text, LocalDate& out);

enum class DevicePlatform { Desktop, Android };

class Device {
 public:
  Device();
  void quit() { quit_ = true; }
  bool hasQuit() const { return quit_; }
  void openUrl(const std::string& url) {
    lastUrl_ = url;
    ++urlsOpened_;
  }
  const std::string& lastUrl() const { return lastUrl_; }
  int urlsOpened() const { return urlsOpened_; }
  void setSleepTimeout(int t) { sleepTimeout_ = t; }
  int sleepTimeout() const { return sleepTimeout_; }
  LocalDate date() const { return date_; }
  void setDate(const LocalDate& d) { date_ = d; }
  bool networkReachable() const { return network_; }
  void setNetworkReachable(bool on) { network_ = on; }
  DevicePlatform platform() const { return platform_; }
  void setPlatform(DevicePlatform p) { platform_ = p; }
  // The screen (the window, or the headless frame) in pixels.
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  bool fullScreen() const { return fullScreen_; }
  // The host's own size (a window the user resized); takes effect at once.
  void setScreenSize(int width, int height);
  // The game's resolution request: as on the phone it takes effect at the end of the frame, so
  // the size read in the same frame is still the old one.
  void setResolution(int width, int height, bool fullScreen);
  // Called by the host when a resolution request has been applied (the window follows it).
  void setResolutionListener(std::function<void(int, int, bool)> fn) { resolutionListener_ = std::move(fn); }

  // Screen capture into the screenshots folder. `fileName` is a bare file name: anything with a
  // folder part is refused, so a capture never lands outside the folder. The picture is taken at
  // the end of the frame, at `scale` times the screen's width and height. Returns whether the
  // request was accepted; whether the file got written only the log says.
  bool captureScreenshot(const std::string& fileName, int scale);
  using CaptureFn = std::function<bool(const std::string& path, int scale, std::string& error)>;
  void setCaptureHandler(CaptureFn fn) { capture_ = std::move(fn); }
  // Empty: the user's data folder's "screenshots".
  void setScreenshotDir(std::string dir) { screenshotDir_ = std::move(dir); }
  std::string screenshotDir() const;
  // The full path of a bare capture name, or empty when the name is not a bare file name.
  std::string screenshotPath(const std::string& fileName) const;
  // Captures written and failed so far (a failure's message is in the log when the handler wrote
  // it there).
  int capturesWritten() const { return capturesWritten_; }
  int capturesFailed() const { return capturesFailed_; }
  // End of the frame: pending captures (at the size the frame had), then a resolution request.
  void endOfFrame();
  // The application's package identifier, as the platform reports it (the store page of the
  // game is named by it).
  const std::string& applicationIdentifier() const { return applicationId_; }
  void setApplicationIdentifier(std::string id) { applicationId_ = std::move(id); }

 private:
  bool quit_ = false;
  std::string lastUrl_;
  int urlsOpened_ = 0;
  int sleepTimeout_ = -2;  // the system setting
  LocalDate date_;
  bool network_ = true;
  DevicePlatform platform_ = DevicePlatform::Desktop;
  int width_ = 1280;
  int height_ = 720;
  bool fullScreen_ = false;
  struct Resolution {
    int width, height;
    bool fullScreen;
  };
  bool resolutionPending_ = false;
  Resolution pending_{};
  std::function<void(int, int, bool)> resolutionListener_;
  struct Capture {
    std::string path;
    int scale;
  };
  std::vector<Capture> captures_;
  CaptureFn capture_;
  std::string screenshotDir_;
  int capturesWritten_ = 0;
  int capturesFailed_ = 0;
  std::string applicationId_ = "com.stuntgame.carstunts";
};

}  // namespace sg
