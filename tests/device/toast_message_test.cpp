/*
 * Checks which texts reach the simulated Android's toasts, and in what order, when
 * ShowToastMessage is called from a component or directly. Tests that expect toasts call android()
 * first and then boot(), because a toast needs both the platform and a registered service. Once
 * registered, the service goes on working after its scene has been left.
 */
#include "device/toast_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_test_support.h"
#include "platform/core/type_registry.h"

namespace {

// Asks for two toasts in one frame, from its update.
class TwoToasts : public sg::Component {
 public:
  // An update runs in each frame, so done limits the pair of requests to the first one.
  void update() override {
    if (done) return;
    done = true;
    ToastMessage::ShowToastMessage("first");
    ToastMessage::ShowToastMessage("second");
  }
  bool done = false;
};
SG_COMPONENT(TwoToasts) {}

using adstest::AdsFixture;

TEST_F(AdsFixture, TwoToastsInOneFrameEachShowTheirOwnTextOnceInOrderOnTheUiThread) {
  android();
  fillMenu = [](sg::Scene& s) { s.createObject("Asker")->addComponent<TwoToasts>(); };
  boot();
  openMenu();  // the service's scene is gone
  EXPECT_EQ(toasts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(logCount("Running on UI thread"), 2);
  EXPECT_TRUE(rt.simulatedAndroid().errors().empty());
}

TEST_F(AdsFixture, AnEmptyTextIsHandedOverLikeAnyOther) {
  android();
  boot();
  ToastMessage::ShowToastMessage("");
  EXPECT_EQ(toasts(), std::vector<std::string>{""});
}

TEST_F(AdsFixture, OffAndroidNothingIsShownAndNothingLogged) {
  boot();
  rt.frame();  // the ad loads report
  const std::size_t before = rt.log().lines().size();
  ToastMessage::ShowToastMessage("hello");
  rt.frame();
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(rt.log().lines().size(), before);
}

TEST_F(AdsFixture, AToastBeforeAnyServiceHasRegisteredIsDropped) {
  android();
  ToastMessage::ShowToastMessage("too early");
  ASSERT_TRUE(rt.scenes().loadNow("Boot"));  // registered at its start, in the next frame
  ToastMessage::ShowToastMessage("still early");
  // Loading the scene is not enough: the service registers in this frame. The two earlier texts
  // were dropped and not queued, so they do not turn up afterwards.
  rt.frame();
  ToastMessage::ShowToastMessage("now");
  EXPECT_EQ(toasts(), std::vector<std::string>{"now"});
}

TEST_F(AdsFixture, ManyToastsKeepTheirOrderWhileTheUiThreadRuns) {
  android();
  boot();
  std::vector<std::string> want;
  for (int k = 0; k < 200; ++k) {
    want.push_back("toast " + std::to_string(k));
    ToastMessage::ShowToastMessage(want.back());
    // Frames run after toasts 0, 50, 100 and 150, so the order has to hold within a frame as well
    // as across frames.
    if (k % 50 == 0) rt.frame();
  }
  EXPECT_EQ(toasts(), want);
}

}  // namespace
