/*
 * Holds the device state the game queries and delays what would disturb the current frame.
 * captureScreenshot and setResolution only record requests; endOfFrame carries them out, captures
 * first. setScreenSize bypasses that queue. The date is taken from the local clock once, at
 * construction, and afterwards changes only through setDate.
 */
#include "platform/device/device.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/data_dir.h"

namespace sg {
namespace {
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1..12, because it indexes the table.
int daysIn(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : d[m - 1];
}
}  // namespace

// Adds the full months before this one to the day: 2024-03-01 gives 1 + 31 + 29 = 61.
int LocalDate::dayOfYear() const {
  int n = day;
  for (int m = 1; m < month; ++m) n += daysIn(year, m);
  return n;
}

bool parseLocalDate(const std::string& text, LocalDate& out) {
  // Exactly YYYY-MM-DD, a real calendar date.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto digits = [&](std::size_t from, std::size_t n, int& v) {
    v = 0;
    for (std::size_t k = from; k < from + n; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      v = v * 10 + (text[k] - '0');
    }
    return true;
  };
  // Parsed into a local, so a rejected text leaves `out` untouched.
  LocalDate d;
  if (!digits(0, 4, d.year) || !digits(5, 2, d.month) || !digits(8, 2, d.day)) return false;
  // The month is checked first: daysIn may only be called once it is known to be 1..12.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month)) return false;
  out = d;
  return true;
}

Device::Device() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 become January 2026.
  date_ = LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Device::setScreenSize(int width, int height) {
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  }
}

void Device::setResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return;
  // A second request in the same frame replaces the first.
  pending_ = Resolution{width, height, fullScreen};
  resolutionPending_ = true;
}

std::string Device::screenshotDir() const {
  return screenshotDir_.empty() ? userDataDir() + "/screenshots" : screenshotDir_;
}

// The explicit length 3 keeps the NUL in the search set; without it the literal would end there.
std::string Device::screenshotPath(const std::string& fileName) const {
  // A bare name only: no folder part, no parent reference, nothing the file system would read
  // as a path.
  if (fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    return {};
  return screenshotDir() + "/" + fileName;
}

bool Device::captureScreenshot(const std::string& fileName, int scale) {
  // The folder is resolved now, so a later setScreenshotDir does not move a capture already
  // queued.
  const std::string path = screenshotPath(fileName);
  if (path.empty() || scale < 1) {
    ++capturesFailed_;
    return false;
  }
  captures_.push_back({path, scale});
  return true;
}

void Device::endOfFrame() {
  if (!captures_.empty()) {
    // The queue is emptied before any handler runs, so a capture requested from inside one waits
    // for the next frame instead of growing the vector being walked.
    auto captures = std::move(captures_);
    captures_.clear();
    for (const Capture& c : captures) {
      // Without a renderer to capture the screen with, nothing is written.
      bool written = false;
      if (capture_) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path(), ec);
        std::string error;
        written = capture_(c.path, c.scale, error) && error.empty();
      }
      ++(written ? capturesWritten_ : capturesFailed_);
    }
  }
  if (resolutionPending_) {
    // Cleared before the listener runs, so a setResolution call made from it stays pending for the
    // next frame.
    resolutionPending_ = false;
    width_ = pending_.width;
    height_ = pending_.height;
    fullScreen_ = pending_.fullScreen;
    if (resolutionListener_) resolutionListener_(width_, height_, fullScreen_);
  }
}

}  // namespace sg
