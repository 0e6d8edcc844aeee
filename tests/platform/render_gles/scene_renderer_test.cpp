// Frames of the real stunt level drawn offscreen: what the player sees where, repeatable frames,
// a golden picture, the camera's field of view, and no GL for runs that take no picture.
#include "platform/render_gles/scene_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/host.h"
#include "platform/render/png_file.h"
#include "platform/scene3d/components.h"
#include "stunt/ingame_ui_control.h"

namespace {

constexpr int kW = 320, kH = 180;  // a quarter of the 1280x720 reference screen

struct LevelFrame : ::testing::Test {
  std::unique_ptr<app::Host> host;

  void SetUp() override {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    o.screenWidth = kW;
    o.screenHeight = kH;
    host = std::make_unique<app::Host>(o);
    std::string error;
    ASSERT_TRUE(host->runtime().scenes().loadNow("Level1", &error)) << error;
    host->runtime().frame();
  }
  sg::RgbaImage picture() {
    sg::RgbaImage img;
    std::string error;
    EXPECT_TRUE(host->picture(kW, kH, img, error)) << error;
    return img;
  }
  // The pixel at a point of the reference screen, measured from its top left.
  static const uint8_t* at(const sg::RgbaImage& img, int xRef, int yRef) { return img.at(xRef / 4, yRef / 4); }
  static int redPixels(const sg::RgbaImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = img.at(x, y);
        if (p[0] > 150 && p[1] < 60 && p[2] < 60) ++n;
      }
    return n;
  }
};

TEST_F(LevelFrame, ShowsTheTrackTheNitrousBarAndThePausePanel) {
  sg::RgbaImage img = picture();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  // The road ahead of the start platform, beside its lane marks: asphalt grey.
  const uint8_t* road = at(img, 590, 290);
  EXPECT_NEAR(road[0], road[2], 12);
  EXPECT_GT(road[0], 35);
  EXPECT_LT(road[0], 120);
  // The sky above the course.
  const uint8_t* sky = at(img, 400, 150);
  EXPECT_GT(sky[2], 200);
  EXPECT_GT(sky[2], sky[0] + 40);
  const int skyBlue = sky[2];
  // The nitrous bar, full at the start: bright blue along its whole length.
  for (int x : {870, 1000, 1150}) {
    const uint8_t* bar = at(img, x, 45);
    EXPECT_GT(bar[2], 200) << x;
    EXPECT_GT(bar[1], 150) << x;
    EXPECT_LT(bar[0], 110) << x;
  }
  EXPECT_GT(redPixels(img), 100) << "the car stands in view";

  // Half the nitrous left: the bar ends half way.
  Zor_IngameUiControl* hud = host->runtime().scenes().findObjectOfType<Zor_IngameUiControl>();
  ASSERT_NE(hud, nullptr);
  hud->NitrousBar->setFillAmount(0.5f);
  img = picture();
  EXPECT_GT(at(img, 900, 45)[2], 200);
  EXPECT_LT(at(img, 1120, 45)[2], 120);

  // Paused: the pause card covers the left of the screen, the sky beside it stays clear.
  host->runtime().queueClick("Pause");
  host->runtime().frame();
  const sg::RgbaImage paused = picture();
  EXPECT_LT(at(paused, 44, 400)[2], skyBlue / 2 + 10) << "the card over the view";
  EXPECT_GT(at(paused, 44, 400)[2], 10);
  EXPECT_GT(at(paused, 600, 150)[2], skyBlue - 20) << "the sky beside the card";
}

TEST_F(LevelFrame, TheSameStateGivesTheSamePictureBitForBit) {
  const sg::RgbaImage a = picture();
  const sg::RgbaImage b = picture();
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST_F(LevelFrame, MatchesTheGoldenPicture) {
  const sg::RgbaImage img = picture();
  const std::string golden = SG_TEST_SOURCE_DIR "/platform/render_gles/goldens/level1_start.png";
  if (std::getenv("SG_UPDATE_GOLDENS")) {
    std::string error;
    ASSERT_TRUE(sg::writePng(golden, img, error)) << error;
  }
  sg::RgbaImage want;
  std::string error;
  ASSERT_TRUE(sg::readPng(golden, want, error)) << error << " (SG_UPDATE_GOLDENS=1 writes it anew)";
  ASSERT_EQ(want.width, img.width);
  ASSERT_EQ(want.height, img.height);
  // Rasterisers may differ by a step of rounding; a changed picture differs by far more.
  int worst = 0, off = 0;
  for (std::size_t k = 0; k < img.pixels.size(); ++k) {
    const int d = std::abs(int(img.pixels[k]) - int(want.pixels[k]));
    worst = std::max(worst, d);
    if (d > 6) ++off;
  }
  EXPECT_LE(off, static_cast<int>(img.pixels.size() / 1000)) << "channels off by more than 6 (worst " << worst << ")";
}

TEST_F(LevelFrame, AWiderFieldOfViewShowsTheCarSmaller) {
  const int normal = redPixels(picture());
  sg::Camera* cam = sg::Camera::main(host->runtime().scenes());
  ASSERT_NE(cam, nullptr);
  cam->fieldOfView = 90;
  const int wide = redPixels(picture());
  EXPECT_LT(wide, normal * 3 / 4);
  EXPECT_GT(wide, 0);
}

TEST(HeadlessRun, TakesNoGlUntilAPictureIsAskedFor) {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  app::Host host(o);
  ASSERT_TRUE(host.runtime().scenes().loadNow("Level1"));
  host.runtime().frames(10);
  EXPECT_FALSE(host.rendererStarted());
  sg::RgbaImage img;
  std::string error;
  ASSERT_TRUE(host.picture(64, 36, img, error)) << error;
  EXPECT_TRUE(host.rendererStarted());
}

}  // namespace
