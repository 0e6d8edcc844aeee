#include "device/take_screen_shot.h"

#include <vector>

#include "platform/core/type_registry.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs_store.h"
#include "progress/prefs_keys.h"
#include "progress/total_coins.h"

namespace {
// Enum fields are stored as positions in their name list; the key list follows the key codes.
std::vector<std::string> keyNames() {
  std::vector<std::string> names;
  for (int k = 0; k < static_cast<int>(sg::Key::Count); ++k) names.push_back(sg::keyName(static_cast<sg::Key>(k)));
  return names;
}
}  // namespace

SG_COMPONENT(takeScreenShot) {
  // The size counts from 1: no value 0.
  t.enumField("currentSize", &takeScreenShot::currentSize, {"", "asperResoultion", "doubleD", "tripleD", "Quad"})
      .enumField("key", &takeScreenShot::key, keyNames())
      .readOnly("resolution", sg::FieldKind::String,
                [](const takeScreenShot& c) { return sg::Value::ofString(c.lastResolution()); });
}

std::string takeScreenShot::fileName(const std::string& resolution, int number, size factor) {
  return "ScreenShot-" + resolution + "-" + std::to_string(number) + "size_" +
         std::to_string(static_cast<int>(factor)) + "_.png";
}

void takeScreenShot::update() {
  if (!input().getKeyDown(key)) return;
  sg::Device& d = device();
  // Windowed, as on the phone; the new size shows from the next frame on.
  d.setResolution(640, 1136, false);
  resolution = std::to_string(d.screenWidth()) + "X" + std::to_string(d.screenHeight());
  const int n = prefs().getInt(keys::kScreenshotNumber, 0);
  d.captureScreenshot(fileName(resolution, n, currentSize), static_cast<int>(currentSize));
  // The counter counts requests, written or not.
  prefs().setInt(keys::kScreenshotNumber, progress::saturatedAdd(prefs().getInt(keys::kScreenshotNumber, 0), 1));
}
