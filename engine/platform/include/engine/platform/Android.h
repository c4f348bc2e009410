#pragma once
// Stand-ins for the Android services the app calls.
//
// Runtime permissions. Permission answers whether a permission is granted and asks the
// user for one. On a phone the system's question takes the app's focus and gives it back
// when answered. The desktop stand-in (PermissionService) plays that out in the platform
// frame hook: a request made in frame N loses focus in frame N+1 and, in frame N+2, sets
// the answer, gives the focus back (Application::SendFocus) and calls the request's
// callbacks. The default answer grants after a focus change; tests set other answers,
// including answers without a focus change (the answer and the callbacks come in frame
// N+1 and no focus event is sent). Questions are asked one at a time, in request order.
//
// Java classes. AndroidJavaClass calls static methods and reads static fields of classes
// by name; the classes are C++ handlers registered with JavaBridge (the maker's classes
// live in native/). An unknown class or method throws JavaException. The engine's player
// class kPlayerClass has the static field "currentActivity".
// Main thread only.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine::android {

struct PermissionCallbacks {
  std::function<void(const std::string&)> PermissionGranted;
  std::function<void(const std::string&)> PermissionDenied;
};

class Permission {
 public:
  static constexpr const char* ExternalStorageRead = "android.permission.READ_EXTERNAL_STORAGE";
  static constexpr const char* ExternalStorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
  static constexpr const char* Microphone = "android.permission.RECORD_AUDIO";

  static bool HasUserAuthorizedPermission(const std::string& permission);
  static void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks = {});
};

class PermissionService {
 public:
  struct Answer {
    bool grant = true;
    bool focusChange = true;
  };
  static void SetGranted(const std::string& permission, bool granted);
  // The answer to later requests of that permission.
  static void SetAnswer(const std::string& permission, Answer answer);
  static void SetDefaultAnswer(Answer answer);
  // Every permission requested so far, in order.
  static const std::vector<std::string>& Requests();
  static bool HasOpenQuestion();
  // Advances the open question; run once per frame by the platform frame hook.
  static void Pump();
  // Nothing granted, nothing asked, default answers (tests).
  static void Reset();
};

struct JavaObject {
  std::string className;
  int64_t id = 0;
  bool operator==(const JavaObject&) const = default;
};
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaObject>;

class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kPlayerClass = "com.engine.player.EnginePlayer";
// Google's play-services check: static getInstance(), and the instance method
// isGooglePlayServicesAvailable(activity), called as a static one with the instance first;
// answers 0 (available). Tests register other answers.
constexpr const char* kGoogleApiAvailabilityClass = "com.google.android.gms.common.GoogleApiAvailability";

class JavaBridge {
 public:
  using StaticMethod = std::function<JavaValue(const std::vector<JavaValue>& args)>;
  static void RegisterStaticMethod(const std::string& className, const std::string& method, StaticMethod handler);
  static void SetStaticField(const std::string& className, const std::string& field, JavaValue value);
  static bool HasClass(const std::string& className);
  static void RemoveClass(const std::string& className);
  static JavaValue CallStatic(const std::string& className, const std::string& method, const std::vector<JavaValue>& args);
  static JavaValue GetStatic(const std::string& className, const std::string& field);
};

class AndroidJavaClass {
 public:
  // Throws JavaException ("java.lang.ClassNotFoundException: NAME") for an unknown class.
  explicit AndroidJavaClass(std::string className);
  const std::string& className() const { return className_; }

  template <class R = void, class... A>
  R CallStatic(const std::string& method, A&&... args) const {
    JavaValue result = JavaBridge::CallStatic(className_, method, {ToJava(std::forward<A>(args))...});
    if constexpr (!std::is_void_v<R>) return As<R>(result, method);
  }
  template <class R>
  R GetStatic(const std::string& field) const {
    return As<R>(JavaBridge::GetStatic(className_, field), field);
  }

 private:
  static JavaValue ToJava(const char* s) { return std::string(s); }
  template <class T>
  static JavaValue ToJava(T&& v) {
    return JavaValue(std::forward<T>(v));
  }
  template <class R>
  static R As(const JavaValue& v, const std::string& member) {
    if (auto p = std::get_if<R>(&v)) return *p;
    throw JavaException("java.lang.ClassCastException: " + member);
  }
  std::string className_;
};

}  // namespace engine::android
