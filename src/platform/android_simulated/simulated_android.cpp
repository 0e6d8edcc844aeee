/*
 * Answers bridge calls by matching class, method and argument types against a small fixed set; a
 * call that matches nothing is recorded through fail() and returns null, zero or nothing instead
 * of throwing. Work for the UI thread passes through post() into a queue that uiLoop() drains on
 * its own thread, and sync() lets the main thread wait for that queue and then collect the log.
 * One mutex guards the queue, flags, toasts, log and errors. It is released while a task or the
 * log callback runs, so both may call back into the bridge.
 */
#include "platform/android_simulated/simulated_android.h"

#include <exception>
#include <utility>

namespace sg::android {

namespace {

struct SimClass final : JavaHandle {
  explicit SimClass(std::string n) : name(std::move(n)) {}
  const std::string name;
};
struct SimActivity final : JavaHandle {};
struct SimContext final : JavaHandle {};
struct SimString final : JavaHandle {
  explicit SimString(std::string t) : text(std::move(t)) {}
  const std::string text;
};
struct SimToast final : JavaHandle {
  SimToast(std::string t, int d) : text(std::move(t)), duration(d) {}
  const std::string text;
  const int duration;
};
struct SimRunnable final : JavaHandle {
  explicit SimRunnable(std::function<void()> f) : run(std::move(f)) {}
  const std::function<void()> run;
};

constexpr const char* kToastClass = "android.widget.Toast";
constexpr const char* kStringClass = "java.lang.String";
constexpr int kLengthShort = 0;
constexpr int kLengthLong = 1;

// A null handle gives null here, so callers can pass the pointer of an empty reference and test
// only the result.
template <class T>
const T* as(const JavaHandle* h) {
  return dynamic_cast<const T*>(h);
}

// Classes are compared by name, because findClass makes a new handle for each lookup.
bool isClass(const JavaClass& cls, const char* name) {
  const auto* c = as<SimClass>(cls.get());
  return c && c->name == name;
}

// A missing argument, one of another kind and a handle of another type all give null, so a caller
// needs one test for a wrong signature.
template <class T>
const T* argAt(const JavaArgs& args, std::size_t i) {
  if (i >= args.size()) return nullptr;
  const auto* o = std::get_if<JavaObject>(&args[i]);
  return o ? as<T>(o->get()) : nullptr;
}

}  // namespace

SimulatedAndroid::SimulatedAndroid()
    : activity_(std::make_shared<SimActivity>()), context_(std::make_shared<SimContext>()) {}

SimulatedAndroid::~SimulatedAndroid() {
  {
    // Setting the flag under the mutex keeps the UI thread from missing it between testing its
    // wait condition and falling asleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (ui_.joinable()) ui_.join();
}

JavaClass SimulatedAndroid::findClass(const std::string& name) {
  if (name == kPlayerClass || name == kToastClass || name == kStringClass) return std::make_shared<SimClass>(name);
  fail("ClassNotFoundException: " + name);
  return nullptr;
}

JavaObject SimulatedAndroid::getStaticObjectField(const JavaClass& cls, const std::string& field) {
  if (isClass(cls, kPlayerClass) && field == "currentActivity") return activity_;
  fail("NoSuchFieldError: " + field);
  return nullptr;
}

int SimulatedAndroid::getStaticIntField(const JavaClass& cls, const std::string& field) {
  if (isClass(cls, kToastClass) && field == "LENGTH_SHORT") return kLengthShort;
  if (isClass(cls, kToastClass) && field == "LENGTH_LONG") return kLengthLong;
  fail("NoSuchFieldError: " + field);
  return 0;
}

void SimulatedAndroid::callVoidMethod(const JavaObject& target, const std::string& method, const JavaArgs& args) {
  if (as<SimActivity>(target.get()) && method == "runOnUiThread") {
    if (const auto* r = argAt<SimRunnable>(args, 0)) {
      // The runnable stays alive with the task, whatever the caller drops.
      post([keep = args[0], r] { r->run(); });
      return;
    }
    fail("runOnUiThread needs a Runnable");
    return;
  }
  if (const auto* t = as<SimToast>(target.get()); t && method == "show") {
    // onUiThread() and fail() lock the mutex themselves, and it is not recursive, so the lock
    // below must come after both.
    if (!onUiThread()) {
      fail("RuntimeException: Can't toast on a thread that has not called Looper.prepare()");
      return;
    }
    std::lock_guard lock(mutex_);
    displayed_.push_back(t->text);
    return;
  }
  fail("NoSuchMethodError: " + method);
}

JavaObject SimulatedAndroid::callObjectMethod(const JavaObject& target, const std::string& method, const JavaArgs&) {
  if (as<SimActivity>(target.get()) && method == "getApplicationContext") return context_;
  fail("NoSuchMethodError: " + method);
  return nullptr;
}

JavaObject SimulatedAndroid::callStaticObjectMethod(const JavaClass& cls, const std::string& method,
                                                    const JavaArgs& args) {
  if (isClass(cls, kToastClass) && method == "makeText") {
    const auto* context = argAt<SimContext>(args, 0);
    // The text must be a handle made by newObject; a plain std::string argument does not match.
    const auto* text = argAt<SimString>(args, 1);
    const int* duration = args.size() > 2 ? std::get_if<int>(&args[2]) : nullptr;
    if (context && text && duration) return std::make_shared<SimToast>(text->text, *duration);
    fail("makeText needs a Context, a CharSequence and a duration");
    return nullptr;
  }
  fail("NoSuchMethodError: " + method);
  return nullptr;
}

JavaObject SimulatedAndroid::newObject(const std::string& className, const JavaArgs& args) {
  if (className == kStringClass && args.size() == 1) {
    if (const auto* s = std::get_if<std::string>(&args[0])) return std::make_shared<SimString>(*s);
  }
  fail("NoSuchMethodError: constructor of " + className);
  return nullptr;
}

JavaObject SimulatedAndroid::makeRunnable(std::function<void()> run) {
  return std::make_shared<SimRunnable>(std::move(run));
}

void SimulatedAndroid::logLine(const std::string& text) {
  std::lock_guard lock(mutex_);
  pendingLog_.push_back(text);
}

// Must be called without the mutex held. The line stays in errors_, while its copy in pendingLog_
// leaves with the next sync().
void SimulatedAndroid::fail(const std::string& what) {
  std::lock_guard lock(mutex_);
  errors_.push_back(what);
  pendingLog_.push_back("java: " + what);
}

bool SimulatedAndroid::onUiThread() const {
  std::lock_guard lock(mutex_);
  return ui_.joinable() && std::this_thread::get_id() == ui_.get_id();
}

void SimulatedAndroid::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Starting the thread under the lock keeps two callers from both starting one; the new thread
    // waits at its own lock until this block ends.
    if (!ui_.joinable()) ui_ = std::thread([this] { uiLoop(); });
  }
  wake_.notify_one();
}

void SimulatedAndroid::uiLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // After a stop the wait no longer blocks, yet the loop goes on until the queue is empty, so
    // tasks queued before destruction still run.
    wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    if (tasks_.empty()) break;  // stopping, and nothing is left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Set in the same locked step as the pop; otherwise sync() could see an empty queue and return
    // while this task was still running.
    running_ = true;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      fail(std::string("uncaught exception on the UI thread: ") + e.what());
    }
    lock.lock();
    running_ = false;
    // A task that posted another leaves the queue filled, so sync() waits for the follow-up too.
    if (tasks_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

// Must not be called from a task on the UI thread: running_ would stay true and the wait would not
// end.
void SimulatedAndroid::sync(const std::function<void(const std::string&)>& drainLog) {
  std::vector<std::string> lines;
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
    lines.swap(pendingLog_);
  }
  if (drainLog)
    for (const auto& l : lines) drainLog(l);
}

std::vector<std::string> SimulatedAndroid::displayedToasts() const {
  std::lock_guard lock(mutex_);
  return displayed_;
}

std::vector<std::string> SimulatedAndroid::errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

}  // namespace sg::android
