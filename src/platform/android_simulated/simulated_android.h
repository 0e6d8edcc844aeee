#pragma once
// A simulated Android behind the Java bridge: the running activity, its application context,
// java.lang.String and the toast widget, and Android's UI thread, a real second thread with a
// task queue. runOnUiThread hands a runnable to that thread; a toast shows only when it is made
// and shown there. The main thread reads what the UI thread displayed after sync(), which waits
// until the UI thread has run every task handed to it so far.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/java_bridge.h"

namespace sg::android {

class SimulatedAndroid final : public JavaBridge {
 public:
  SimulatedAndroid();
  ~SimulatedAndroid() override;
  SimulatedAndroid(const SimulatedAndroid&) = delete;
  SimulatedAndroid& operator=(const SimulatedAndroid&) = delete;

  JavaClass findClass(const std::string& name) override;
  JavaObject getStaticObjectField(const JavaClass& cls, const std::string& field) override;
  int getStaticIntField(const JavaClass& cls, const std::string& field) override;
  void callVoidMethod(const JavaObject& target, const std::string& method, const JavaArgs& args) override;
  JavaObject callObjectMethod(const JavaObject& target, const std::string& method, const JavaArgs& args) override;
  JavaObject callStaticObjectMethod(const JavaClass& cls, const std::string& method, const JavaArgs& args) override;
  JavaObject newObject(const std::string& className, const JavaArgs& args) override;
  JavaObject makeRunnable(std::function<void()> run) override;
  void logLine(const std::string& text) override;

  // Waits until the UI thread has run every task handed to it so far, then moves the lines the
  // Java side logged into `drainLog`'s hands (main thread).
  void sync(const std::function<void(const std::string&)>& drainLog = {});
  // The toasts the UI thread displayed, in order (call sync() first for an up-to-date answer).
  std::vector<std::string> displayedToasts() const;
  // Java calls that failed (a bad class, field or method, a toast shown off the UI thread).
  std::vector<std::string> errors() const;
  bool onUiThread() const;

 private:
  void post(std::function<void()> task);
  void uiLoop();
  void fail(const std::string& what);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;  // a task is on the UI thread now
  bool stop_ = false;
  std::vector<std::string> displayed_;
  std::vector<std::string> pendingLog_;
  std::vector<std::string> errors_;
  JavaObject activity_;
  JavaObject context_;
  std::thread ui_;  // started with the first task
};

}  // namespace sg::android
