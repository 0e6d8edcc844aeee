// The screenshot key: file names, the running number, the resolution request at the end of the
// frame, the capture's scale, and where the files go.
#include "device/take_screen_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/host.h"
#include "platform/assets/json_field.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/render/png_file.h"
#include "progress/prefs_keys.h"

namespace {

using Size = takeScreenShot::size;

// The factor's numeric value ends the name: asperResoultion is 1, doubleD 2, tripleD 3 and Quad 4.
// The number runs straight into the word "size", and a negative one shows as two dashes, the
// separator and its own sign.
TEST(ScreenShotName, JoinsSizeNumberAndFactorWithoutSeparators) {
  struct Case {
    const char* resolution;
    int number;
    Size factor;
    const char* name;
  } cases[] = {
      {"720X1280", 3, Size::doubleD, "ScreenShot-720X1280-3size_2_.png"},
      {"1280X720", 0, Size::asperResoultion, "ScreenShot-1280X720-0size_1_.png"},  // a fresh install
      {"640X1136", 12, Size::asperResoultion, "ScreenShot-640X1136-12size_1_.png"},
      {"640X1136", 5, Size::Quad, "ScreenShot-640X1136-5size_4_.png"},
      {"1X1", -1, Size::tripleD, "ScreenShot-1X1--1size_3_.png"},  // a tampered store: written as it stands
  };
  for (const Case& c : cases) EXPECT_EQ(takeScreenShot::fileName(c.resolution, c.number, c.factor), c.name);
}

// Boots a whole host around one takeScreenShot component, writing into a temporary folder. The
// member order matters: shots is built from dir, and the host, declared later, is destroyed before
// the folder it writes to.
struct ScreenShotKey : ::testing::Test {
  sg::test::TempDir dir;
  std::string shots = dir.file("shots");
  std::unique_ptr<app::Host> host;
  takeScreenShot* key = nullptr;

  void boot(int width = 160, int height = 90) {
    app::HostOptions o;
    o.memoryPrefs = true;
    o.echoLog = false;
    o.screenshotDir = shots;
    o.screenWidth = width;
    o.screenHeight = height;
    host = std::make_unique<app::Host>(o);
    sg::Runtime& rt = host->runtime();
    // The builder runs inside loadNow and is what sets key, so key may be used only after boot()
    // has loaded the scene.
    rt.scenes().registerScene(
        "Shots", [this](sg::Scene& s) { key = s.createObject("ScreenShot")->addComponent<takeScreenShot>(); });
    ASSERT_TRUE(rt.scenes().loadNow("Shots"));
    rt.frame();
  }
  // Valid only after boot(), as the host does not exist before it.
  sg::Runtime& rt() { return host->runtime(); }
  // A press takes two frames, one for the key going down and one for its release. Without the
  // release, a second press would not be a new key-down and would capture nothing.
  void press(sg::Key k = sg::Key::G) {
    rt().input().queueKeyDown(k);
    rt().frame();
    rt().input().queueKeyUp(k);
    rt().frame();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(shots + "/" + name); }
};

TEST_F(ScreenShotKey, FirstCaptureCarriesNumberZeroAndTheSizeReadBeforeTheRequest) {
  boot();
  EXPECT_EQ(key->key, sg::Key::G) << "the G key by default";
  press();
  EXPECT_EQ(key->lastResolution(), "160X90") << "the request takes effect at the end of the frame";
  EXPECT_TRUE(exists("ScreenShot-160X90-0size_1_.png"));
  // The stored value is the number for the next picture: 0 was used in the name, then 1 saved. The
  // default of -1 tells a missing entry from a stored zero.
  EXPECT_EQ(rt().prefs().getInt(keys::kScreenshotNumber, -1), 1);
  // From the next frame on the screen is the requested 640 by 1136, windowed.
  EXPECT_EQ(rt().device().screenWidth(), 640);
  EXPECT_EQ(rt().device().screenHeight(), 1136);
  EXPECT_FALSE(rt().device().fullScreen());
  press();
  EXPECT_TRUE(exists("ScreenShot-640X1136-1size_1_.png"));
  EXPECT_EQ(rt().prefs().getInt(keys::kScreenshotNumber, -1), 2);
  sg::RgbaImage img;
  std::string error;
  ASSERT_TRUE(sg::readPng(shots + "/ScreenShot-640X1136-1size_1_.png", img, error)) << error;
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 1136);
}

TEST_F(ScreenShotKey, QuadCaptureIsFourTimesTheScreenEachWay) {
  boot(120, 80);
  key->currentSize = Size::Quad;
  // The number is read from the store at the key press, so setting it after boot still takes
  // effect: this picture is 12 and 13 is saved.
  rt().prefs().setInt(keys::kScreenshotNumber, 12);
  press();
  // The name carries the screen size of 120 by 80, while the picture itself is four times that
  // each way, 480 by 320.
  const std::string name = "ScreenShot-120X80-12size_4_.png";
  ASSERT_TRUE(exists(name));
  sg::RgbaImage img;
  std::string error;
  ASSERT_TRUE(sg::readPng(shots + "/" + name, img, error)) << error;
  EXPECT_EQ(img.width, 480);
  EXPECT_EQ(img.height, 320);
  EXPECT_EQ(rt().prefs().getInt(keys::kScreenshotNumber, -1), 13);
}

TEST_F(ScreenShotKey, CounterAdvancesWhenTheFileCannotBeWritten) {
  // The screenshots "folder" is a regular file: nothing can be written under it.
  std::ofstream(shots) << "not a folder";
  boot();
  press();
  press();
  // Both presses count, from 0 to 1 to 2, though neither wrote a file; the device keeps its
  // failures apart from its written captures.
  EXPECT_EQ(rt().prefs().getInt(keys::kScreenshotNumber, -1), 2);
  EXPECT_EQ(rt().device().capturesFailed(), 2);
  EXPECT_EQ(rt().device().capturesWritten(), 0);
  const auto& lines = rt().log().lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("screenshot not written") != std::string::npos; }));
}

// A save whose counter reached the top of the range names every later picture with that number,
// never a negative one.
TEST_F(ScreenShotKey, CounterStopsAtTheTopOfItsRange) {
  boot();
  // One more than this value would overflow an int, so the number has to stay where it is. The two
  // pictures share it and still get different names, as the first is taken at 160 by 90 and the
  // second at 640 by 1136.
  rt().prefs().setInt(keys::kScreenshotNumber, std::numeric_limits<int>::max());
  press();
  press();
  EXPECT_EQ(rt().prefs().getInt(keys::kScreenshotNumber, -1), std::numeric_limits<int>::max());
  EXPECT_TRUE(exists("ScreenShot-640X1136-2147483647size_1_.png"));
  EXPECT_EQ(rt().device().capturesWritten(), 2);
}

TEST_F(ScreenShotKey, OnlyTheConfiguredKeyGoingDownCaptures) {
  boot();
  key->key = sg::Key::P;
  press(sg::Key::G);
  // Still -1, the default: the press of G stored no number at all, not even a zero.
  EXPECT_EQ(rt().prefs().getInt(keys::kScreenshotNumber, -1), -1) << "G is not the key any more";
  // Held for several frames: one capture, on the frame it went down.
  rt().input().queueKeyDown(sg::Key::P);
  rt().frames(3);
  EXPECT_EQ(rt().prefs().getInt(keys::kScreenshotNumber, -1), 1);
}

// Only a bare file name is accepted. For any of the rejected ones screenshotPath gives an empty
// path, and captureScreenshot returns false and counts a failure.
TEST(ScreenShotFolder, CapturesNeverLandOutsideTheFolder) {
  sg::Device d;
  d.setScreenshotDir("/tmp/shots");
  EXPECT_EQ(d.screenshotPath("ScreenShot-1X1-0size_1_.png"), "/tmp/shots/ScreenShot-1X1-0size_1_.png");
  for (const char* bad : {"", ".", "..", "../x.png", "a/b.png", "/etc/x.png", "a\\b.png"}) {
    EXPECT_EQ(d.screenshotPath(bad), "") << bad;
    EXPECT_FALSE(d.captureScreenshot(bad, 1)) << bad;
  }
  // One failure for each of the seven names: asking for the path alone counts nothing.
  EXPECT_EQ(d.capturesFailed(), 7);
  sg::Device byDefault;
  EXPECT_NE(byDefault.screenshotDir().find("/stuntgame/screenshots"), std::string::npos);
}

}  // namespace

namespace {

// A resolver that finds nothing. setJson has to be given one, but a size or a key refers to no
// scene object, so these fields must load without its help.
struct NoRefs : sg::RefResolver {
  sg::GameObject* findObject(std::string_view) override { return nullptr; }
  bool hasTemplate(std::string_view) override { return false; }
  sg::Services* services() override { return nullptr; }
};

TEST(ScreenShotFields, SceneFilesGiveTheSizeByNameOrByItsNumber) {
  const sg::TypeInfo* type = sg::TypeRegistry::instance().find("takeScreenShot");
  ASSERT_NE(type, nullptr);
  takeScreenShot c;
  NoRefs refs;
  const sg::FieldInfo* size = type->field("currentSize");
  size->setJson(&c, sg::jsonField(nlohmann::json("tripleD")), refs);
  EXPECT_EQ(c.currentSize, Size::tripleD);
  size->setJson(&c, sg::jsonField(nlohmann::json(4)), refs);
  EXPECT_EQ(c.currentSize, Size::Quad) << "the number is the scale factor";
  // The value is written back by name even though it was read as a number.
  EXPECT_EQ(size->get(&c).toString(), "Quad");
  // 0 and 5 lie just outside the factors 1 to 4; they are refused with an error and not cast to a
  // size that does not exist.
  EXPECT_THROW(size->setJson(&c, sg::jsonField(nlohmann::json(0)), refs), sg::LoadError);
  EXPECT_THROW(size->setJson(&c, sg::jsonField(nlohmann::json(5)), refs), sg::LoadError);
  type->field("key")->setJson(&c, sg::jsonField(nlohmann::json("Space")), refs);
  EXPECT_EQ(c.key, sg::Key::Space);
  EXPECT_THROW(type->field("key")->setJson(&c, sg::jsonField(nlohmann::json("F13")), refs), sg::LoadError);
}

}  // namespace
