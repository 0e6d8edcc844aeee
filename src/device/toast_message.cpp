#include "device/toast_message.h"

#include "platform/android/java_bridge.h"
#include "platform/core/type_registry.h"
#include "platform/device/device.h"

sg::Handle<ToastMessage> ToastMessage::Instance;
sg::ServicesRef ToastMessage::services_;

// Reaches the private class-wide state for the registry.
struct ToastMessageRegistration {
  static void describe(sg::TypeBuilder<ToastMessage>& t) {
    t.staticField("Instance", &ToastMessage::Instance)
        .classWide(&ToastMessage::services_)
        .method("ShowToastMessage", &ToastMessage::showToastMessage);
  }
};

SG_COMPONENT(ToastMessage) { ToastMessageRegistration::describe(t); }

void ToastMessage::start() {
  Instance = this;
  services_ = services().ref();
}

bool ToastMessage::registered() { return services_.get() != nullptr; }

void ToastMessage::ShowToastMessage(const std::string& Message) {
  sg::Services* s = services_.get();
  if (!s) return;  // no toast service yet: the request is dropped
  if (s->device().platform() != sg::DevicePlatform::Android) return;
  if (sg::android::JavaBridge* java = s->find<sg::android::JavaBridge>()) showToastOnUiThread(*java, Message);
}

void ToastMessage::showToastOnUiThread(sg::android::JavaBridge& java, const std::string& toastString) {
  // The activity is looked up afresh for every request.
  const sg::android::JavaClass player = java.findClass(sg::android::kPlayerClass);
  const sg::android::JavaObject activity = java.getStaticObjectField(player, "currentActivity");
  // The runnable owns its request: nothing it reads is touched by the main thread afterwards.
  // The bridge runs its own UI thread and joins it before it goes, so the task never outlives it.
  sg::android::JavaObject runnable =
      java.makeRunnable([&java, request = Request{toastString, activity}] { showToast(java, request); });
  java.callVoidMethod(activity, "runOnUiThread", {runnable});
}

void ToastMessage::showToast(sg::android::JavaBridge& java, const Request& request) {
  java.logLine("Running on UI thread");
  const sg::android::JavaObject context = java.callObjectMethod(request.currentActivity, "getApplicationContext", {});
  const sg::android::JavaClass toastClass = java.findClass("android.widget.Toast");
  const sg::android::JavaObject text = java.newObject("java.lang.String", {request.toastString});
  const int length = java.getStaticIntField(toastClass, "LENGTH_SHORT");
  const sg::android::JavaObject toast = java.callStaticObjectMethod(toastClass, "makeText", {context, text, length});
  java.callVoidMethod(toast, "show", {});
}
