#pragma once
// The screenshot key: while its scene runs, each press of `key` writes a PNG of the screen named
// after the screen size, the running number "number" and the scale factor.
#include <string>

#include "platform/core/component.h"
#include "platform/input/input.h"

class takeScreenShot : public sg::Component {
 public:
  // Its number is the scale factor of the capture (each side that many times the screen's).
  enum class size : int32_t { asperResoultion = 1, doubleD = 2, tripleD = 3, Quad = 4 };

  size currentSize = size::asperResoultion;
  sg::Key key = sg::Key::G;

  void update() override;

  // The file name of a capture: "ScreenShot-" + resolution + "-" + n + "size_" + factor + "_.png".
  static std::string fileName(const std::string& resolution, int number, size factor);
  const std::string& lastResolution() const { return resolution; }

 private:
  std::string resolution;
};
