#pragma once
// Device services the game reaches: quit, browser, screen, network, platform and the local date.
#include <string>
#include <utility>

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
  // Toasts shown to the player (Android only; the caller decides).
  void showToast(const std::string& text) {
    lastToast_ = text;
    ++toasts_;
  }
  const std::string& lastToast() const { return lastToast_; }
  int toastCount() const { return toasts_; }
  // The application's package identifier, as the platform reports it.
  const std::string& applicationIdentifier() const { return applicationId_; }
  void setApplicationIdentifier(std::string id) { applicationId_ = std::move(id); }
  int screenWidth() const { return 1280; }
  int screenHeight() const { return 720; }

 private:
  bool quit_ = false;
  std::string lastUrl_;
  int urlsOpened_ = 0;
  int sleepTimeout_ = -2;  // the system setting
  LocalDate date_;
  bool network_ = true;
  std::string lastToast_;
  int toasts_ = 0;
  DevicePlatform platform_ = DevicePlatform::Desktop;
  std::string applicationId_ = "com.stuntgame.carstunts";
};

}  // namespace sg
