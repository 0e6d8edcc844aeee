/*
 * Exercises a simulated Java side that runs posted tasks on a UI thread of its own while the test
 * thread makes calls into it. The tests look up the activity, wrap a lambda as a runnable, post it
 * with runOnUiThread and call sync() before they look at the displayed toasts and the recorded
 * errors. A bad call does not throw: it leaves a line in errors() and answers null where it has a
 * result. Counters written by the tasks are atomics because two threads touch them.
 */
#include "platform/android_simulated/simulated_android.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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
  // makeText builds the toast and show puts it up. Off the UI thread this sequence ends in one
  // recorded error and no toast.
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
  // The task runs on another thread and may not have started when runOnUiThread returns, so the
  // checks have to wait for sync().
  java.sync();
  EXPECT_TRUE(onOtherThread);
  EXPECT_EQ(java.displayedToasts(), std::vector<std::string>{"from the UI thread"});
  // A toast made on the main thread fails as on a device.
  makeToast(java, "from the main thread");
  EXPECT_EQ(java.displayedToasts().size(), 1u);
  ASSERT_EQ(java.errors().size(), 1u);
  // Android's own message for a toast made on a thread without a looper names Looper.prepare()
  // too.
  EXPECT_NE(java.errors()[0].find("Looper.prepare"), std::string::npos);
}

TEST(SimulatedAndroid, BadCallsAnswerNullAndSayWhy) {
  SimulatedAndroid java;
  EXPECT_EQ(java.findClass("android.widget.Nothing"), nullptr);
  EXPECT_EQ(java.getStaticObjectField(nullptr, "currentActivity"), nullptr);
  EXPECT_EQ(java.callObjectMethod(nullptr, "getApplicationContext", {}), nullptr);
  java.callVoidMethod(nullptr, "runOnUiThread", {});
  // The constructor is given a number where makeToast above gives it text.
  EXPECT_EQ(java.newObject("java.lang.String", JavaArgs{42}), nullptr);
  std::vector<std::string> lines;
  // The five bad calls above give five lines. sync() hands them to the callback, and errors()
  // still holds them.
  java.sync([&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(java.errors().size(), 5u);
  EXPECT_EQ(lines.size(), 5u);
}

TEST(SimulatedAndroid, TasksLeftAtShutdownStillRun) {
  std::atomic<int> ran{0};
  {
    SimulatedAndroid java;
    auto activity = java.getStaticObjectField(java.findClass(sg::android::kPlayerClass), "currentActivity");
    // There is no sync() here, so tasks may still be waiting when the block destroys java. The
    // counter is declared outside the block because it has to outlive them.
    for (int k = 0; k < 20; ++k) java.callVoidMethod(activity, "runOnUiThread", {java.makeRunnable([&] { ++ran; })});
  }
  EXPECT_EQ(ran, 20);
}

// Exceptions thrown on the UI thread and on the game thread at the same time: each reaches the
// catch clause of its own type on its own thread, and one that leaves a task is reported.
struct UiThreadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A sibling of UiThreadError, not a base or derived type, so neither catch clause can take the
// other's exception by conversion.
struct GameThreadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Staying out of line keeps the throw in a different function from the catch, so the exception has
// to unwind a real call frame.
[[gnu::noinline]] void throwOnThread(bool ui, int k) {
  if (ui) throw UiThreadError("ui " + std::to_string(k));
  throw GameThreadError("game " + std::to_string(k));
}

TEST(SimulatedAndroid, ExceptionsOnBothThreadsAtOnceReachTheirOwnCatchClauses) {
  SimulatedAndroid java;
  auto activity = java.getStaticObjectField(java.findClass(sg::android::kPlayerClass), "currentActivity");
  constexpr int kTasks = 50, kThrowsPerTask = 40;
  std::atomic<int> uiCaught{0}, uiWrong{0}, tasksDone{0};
  for (int t = 0; t < kTasks; ++t)
    java.callVoidMethod(activity, "runOnUiThread", {java.makeRunnable([&, t] {
                          for (int k = 0; k < kThrowsPerTask; ++k) {
                            try {
                              throwOnThread(true, k);
                            } catch (const GameThreadError&) {
                              ++uiWrong;
                            } catch (const UiThreadError& e) {
                              // The text is compared as well as the type, so an exception of the
                              // right type from another throw would not count.
                              if (e.what() == "ui " + std::to_string(k)) ++uiCaught;
                            } catch (...) {
                              ++uiWrong;
                            }
                          }
                          ++tasksDone;
                          // Only the last task lets an exception escape. It has already counted
                          // itself as done, otherwise the loop below would not end.
                          if (t == kTasks - 1) throwOnThread(true, -1);
                        })});
  int gameCaught = 0, gameWrong = 0, k = 0;
  // Throws for as long as UI tasks remain, so that both threads unwind at the same time, and at
  // least 2000 times even if the tasks finish early.
  while (tasksDone < kTasks || k < 2000) {
    try {
      throwOnThread(false, k);
    } catch (const UiThreadError&) {
      ++gameWrong;
    } catch (const GameThreadError& e) {
      if (e.what() == "game " + std::to_string(k)) ++gameCaught;
    } catch (...) {
      ++gameWrong;
    }
    ++k;
  }
  // tasksDone can reach 50 before the last task has thrown its final exception, so errors() may be
  // read only after this wait.
  java.sync();
  // 50 tasks with 40 throws each make 2000.
  EXPECT_EQ(uiCaught, kTasks * kThrowsPerTask);
  EXPECT_EQ(uiWrong, 0);
  EXPECT_EQ(gameCaught, k);
  EXPECT_EQ(gameWrong, 0);
  EXPECT_EQ(java.errors(), std::vector<std::string>{"uncaught exception on the UI thread: ui -1"});
}

}  // namespace
