#include "platform/android_simulated/simulated_android.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using sg::android::JavaArgs;
using sg::android::SimulatedAndroid;

// The toast calls of the game, made on whatever thread runs this.
void makeToast(SimulatedAndroid& java, const std::string& text) {
  auto activity = java.getStaticObjectField(java.findClass(sg::android::kPlayerClass), "currentActivity");
  auto context = java.callObjectMethod(activity, "getApplicationContext", {});
  auto toastClass = java.findClass("android.widget.Toast");
  auto str = java.newObject("java.lang.String", {text});
  const int length = java.getStaticIntField(toastClass, "LENGTH_SHORT");
  java.callVoidMethod(java.callStaticObjectMethod(toastClass, "makeText", {context, str, length}), "show", {});
}

TEST(SimulatedAndroid, RunnablesRunOnTheUiThreadAndToastsShowOnlyThere) {
  SimulatedAndroid java;
  auto activity = java.getStaticObjectField(java.findClass(sg::android::kPlayerClass), "currentActivity");
  ASSERT_TRUE(activity);
  std::atomic<bool> onOtherThread{false};
  const std::thread::id main = std::this_thread::get_id();
  auto runnable = java.makeRunnable([&] {
    onOtherThread = std::this_thread::get_id() != main && java.onUiThread();
    makeToast(java, "from the UI thread");
  });
  java.callVoidMethod(activity, "runOnUiThread", {runnable});
  runnable.reset();  // the task keeps its runnable
  java.sync();
  EXPECT_TRUE(onOtherThread);
  EXPECT_EQ(java.displayedToasts(), std::vector<std::string>{"from the UI thread"});
  // A toast made on the main thread fails as on a device.
  makeToast(java, "from the main thread");
  EXPECT_EQ(java.displayedToasts().size(), 1u);
  ASSERT_EQ(java.errors().size(), 1u);
  EXPECT_NE(java.errors()[0].find("Looper.prepare"), std::string::npos);
}

TEST(SimulatedAndroid, BadCallsAnswerNullAndSayWhy) {
  SimulatedAndroid java;
  EXPECT_EQ(java.findClass("android.widget.Nothing"), nullptr);
  EXPECT_EQ(java.getStaticObjectField(nullptr, "currentActivity"), nullptr);
  EXPECT_EQ(java.callObjectMethod(nullptr, "getApplicationContext", {}), nullptr);
  java.callVoidMethod(nullptr, "runOnUiThread", {});
  EXPECT_EQ(java.newObject("java.lang.String", JavaArgs{42}), nullptr);
  std::vector<std::string> lines;
  java.sync([&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(java.errors().size(), 5u);
  EXPECT_EQ(lines.size(), 5u);
}

TEST(SimulatedAndroid, TasksLeftAtShutdownStillRun) {
  std::atomic<int> ran{0};
  {
    SimulatedAndroid java;
    auto activity = java.getStaticObjectField(java.findClass(sg::android::kPlayerClass), "currentActivity");
    for (int k = 0; k < 20; ++k) java.callVoidMethod(activity, "runOnUiThread", {java.makeRunnable([&] { ++ran; })});
  }
  EXPECT_EQ(ran, 20);
}

}  // namespace
