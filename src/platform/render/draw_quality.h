#pragma once
// How finely the window's frames are drawn. A software rasteriser (a machine without a GPU)
// pays for every pixel it shades, so when frames run late the drawing steps down: the buttons
// without their soft shadows and light bands, then the 3D view at a lower resolution, the last
// step with its pixels doubled rather than smoothed. Pictures
// (screenshots, the golden pictures) are always drawn in the full look.
#include <array>

namespace sg {

struct DrawQuality {
  float worldScale = 1.0f;   // the 3D view's resolution, a fraction of the screen's
  bool buttonDetail = true;  // the buttons' soft shadows and light bands
  // A smaller 3D view is stretched over the screen smoothly, or (cheaper by half on a software
  // rasteriser, and exact at half size) each of its pixels doubled.
  bool smoothStretch = true;
};

// Picks the quality of each frame from how long the frames before it took to draw. It steps
// down as soon as a stretch of frames runs over the budget, and back up only after a long
// stretch with room to spare and only to a level that has not already run late in this scene,
// so that it never goes back and forth. A stretch is judged by its typical (median) frame: the
// first frames of a scene or of a level, which build the driver's shaders and targets, and a
// single frame the machine held up say nothing about the frames to come.
class AdaptiveQuality {
 public:
  static constexpr int kLevels = 4;
  // `budget`: the seconds a frame may take to draw (a little under the frame's period).
  explicit AdaptiveQuality(double budget) : budget_(budget) {}
  // One frame drawn at the current level in `seconds`.
  void frameDrawn(double seconds);
  // A new scene: what ran late in the last one says nothing about this one.
  void sceneChanged();
  int level() const { return level_; }
  DrawQuality quality() const { return qualityOf(level_); }
  static DrawQuality qualityOf(int level);

  // Frames not judged after a new scene or level, then the frames judged before stepping down,
  // and before stepping up.
  static constexpr int kWarmUpFrames = 10, kDownFrames = 20, kUpFrames = 120;

 private:
  void restart();
  double median(int last) const;
  double budget_;
  int level_ = 0;
  int warmUp_ = kWarmUpFrames;
  int frames_ = 0;
  std::array<double, kUpFrames> times_{};
  std::array<bool, kLevels> late_{};  // levels that ran over the budget in this scene
};

}  // namespace sg
