#pragma once
// The toast service: shows a short text as an Android toast. The toast is Android's widget and
// is drawn on Android's UI thread, so each request is handed from the game's main thread to that
// thread through the Java bridge, carrying its own text and activity. Off Android it does nothing.
//
// Callers reach the service only through the class: ToastMessage::ShowToastMessage(text). The
// service keeps its registration class-wide, so it keeps working after its scene is unloaded;
// a request before any service has registered is dropped.
#include <string>

#include "platform/core/component.h"
#include "platform/core/services.h"

#include "platform/android/java_bridge.h"

class ToastMessage : public sg::Component {
 public:
  // The service that registered last; resolves to nothing once its scene is gone, while the
  // service itself keeps working.
  static sg::Handle<ToastMessage> Instance;

  void start() override;

  static void ShowToastMessage(const std::string& Message);
  // The same, bound through a component (buttons, scripts).
  void showToastMessage(const std::string& Message) { ShowToastMessage(Message); }
  // True while a registered service's runtime still runs.
  static bool registered();

 private:
  friend struct ToastMessageRegistration;
  // One toast request, handed whole to the UI thread.
  struct Request {
    std::string toastString;
    std::shared_ptr<const sg::android::JavaHandle> currentActivity;
  };
  // Main thread: hands the text to Android's UI thread.
  static void showToastOnUiThread(sg::android::JavaBridge& java, const std::string& toastString);
  // Android's UI thread: makes and shows the toast.
  static void showToast(sg::android::JavaBridge& java, const Request& request);

  static sg::ServicesRef services_;
};
