#pragma once
// The bridge from the game to Android's Java side: classes by name, static fields, methods,
// constructors and game code wrapped as a Java runnable. Every call may come from the game's
// main thread or from Android's UI thread; implementations are safe on both.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sg::android {

// The Java class of the game's player: publishes the running activity in its static field
// "currentActivity".
inline constexpr const char* kPlayerClass = "com.stuntgame.player.GamePlayerActivity";

// A reference to a Java object or class. Shared references may cross threads; what they refer
// to never changes after it has been made.
class JavaHandle {
 public:
  virtual ~JavaHandle() = default;
};
using JavaObject = std::shared_ptr<const JavaHandle>;
using JavaClass = std::shared_ptr<const JavaHandle>;

// One argument of a Java call.
using JavaArg = std::variant<JavaObject, int, std::string>;
using JavaArgs = std::vector<JavaArg>;

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;
  // Null when there is no such class.
  virtual JavaClass findClass(const std::string& name) = 0;
  virtual JavaObject getStaticObjectField(const JavaClass& cls, const std::string& field) = 0;
  virtual int getStaticIntField(const JavaClass& cls, const std::string& field) = 0;
  virtual void callVoidMethod(const JavaObject& target, const std::string& method, const JavaArgs& args) = 0;
  virtual JavaObject callObjectMethod(const JavaObject& target, const std::string& method, const JavaArgs& args) = 0;
  virtual JavaObject callStaticObjectMethod(const JavaClass& cls, const std::string& method, const JavaArgs& args) = 0;
  virtual JavaObject newObject(const std::string& className, const JavaArgs& args) = 0;
  // Game code as a java.lang.Runnable; it runs on whichever thread Java runs it on.
  virtual JavaObject makeRunnable(std::function<void()> run) = 0;
  // Android's log, from any thread; lines reach the game's log in the order written.
  virtual void logLine(const std::string& text) = 0;
};

}  // namespace sg::android
