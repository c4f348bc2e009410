/*
 * Stands in for Android's runtime permissions and for Java classes reached by name. A permission
 * request is only queued; later calls of Pump settle the questions in order, one at a time, with
 * answers set beforehand. Java calls and field reads go through a table of classes whose handlers
 * and values can be replaced at run time, and a missing class, method or field throws
 * JavaException.
 */
#include "engine/platform/Android.h"

#include <deque>
#include <map>
#include <set>

#include "engine/Engine.h"

namespace engine::android {
namespace {

// The answer is copied in when the question is asked, so a later SetAnswer affects only later
// requests.
struct Question {
  std::string permission;
  PermissionCallbacks callbacks;
  PermissionService::Answer answer;
  int stage = 0;  // 0: asked, 1: focus lost
};

struct PermissionState {
  std::set<std::string> granted;
  std::map<std::string, PermissionService::Answer> answers;
  PermissionService::Answer defaultAnswer;
  std::vector<std::string> requests;
  std::deque<Question> questions;
};

PermissionState& P() {
  static PermissionState s;
  return s;
}

struct JavaClass {
  std::map<std::string, JavaBridge::StaticMethod> methods;
  std::map<std::string, JavaValue> fields;
};

// Seeded on first use with the player and play-services classes. PermissionService::Reset does not
// touch this table, so registered, changed or removed classes stay that way.
std::map<std::string, JavaClass>& Classes() {
  static std::map<std::string, JavaClass> classes = [] {
    std::map<std::string, JavaClass> c;
    c[kPlayerClass].fields["currentActivity"] = JavaObject{"android.app.Activity", 1};
    // Google's play-services availability check, of a phone that has them: an instance
    // method takes its object as the first argument here.
    auto& api = c[kGoogleApiAvailabilityClass];
    api.methods["getInstance"] = [](const std::vector<JavaValue>&) -> JavaValue {
      return JavaObject{kGoogleApiAvailabilityClass, 1};
    };
    api.methods["isGooglePlayServicesAvailable"] = [](const std::vector<JavaValue>&) -> JavaValue {
      return int32_t{0};  // ConnectionResult.SUCCESS
    };
    return c;
  }();
  return classes;
}

// The granted set changes first, then focus returns, then the callback runs, so both the focus
// listeners and the callback already see the new state. A denial also takes back an earlier grant.
void Settle(Question& q) {
  bool grant = q.answer.grant;
  if (grant)
    P().granted.insert(q.permission);
  else
    P().granted.erase(q.permission);
  if (q.answer.focusChange) Application::SendFocus(true);
  auto& cb = grant ? q.callbacks.PermissionGranted : q.callbacks.PermissionDenied;
  if (cb) cb(q.permission);
}

}  // namespace

bool Permission::HasUserAuthorizedPermission(const std::string& permission) { return P().granted.count(permission) > 0; }

void Permission::RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) {
  auto& s = P();
  s.requests.push_back(permission);
  // An answer set for this permission wins over the default one. The request is recorded and
  // queued even if the permission is already granted.
  auto it = s.answers.find(permission);
  s.questions.push_back({permission, std::move(callbacks), it != s.answers.end() ? it->second : s.defaultAnswer, 0});
}

void PermissionService::SetGranted(const std::string& permission, bool granted) {
  if (granted)
    P().granted.insert(permission);
  else
    P().granted.erase(permission);
}
void PermissionService::SetAnswer(const std::string& permission, Answer answer) { P().answers[permission] = answer; }
void PermissionService::SetDefaultAnswer(Answer answer) { P().defaultAnswer = answer; }
const std::vector<std::string>& PermissionService::Requests() { return P().requests; }
bool PermissionService::HasOpenQuestion() { return !P().questions.empty(); }

void PermissionService::Pump() {
  auto& s = P();
  if (s.questions.empty()) return;
  Question& q = s.questions.front();
  // An answer with a focus change needs two pumps: the first sends focus lost and leaves the
  // question open at the front, the second settles it. Without a focus change one pump is enough.
  if (q.answer.focusChange && q.stage == 0) {
    q.stage = 1;
    Application::SendFocus(false);
    return;
  }
  // Taken off the queue before it is settled, because the callback may request another permission
  // and so change the deque. The new question then waits for a later pump.
  Question done = std::move(q);
  s.questions.pop_front();
  Settle(done);
}

// Open questions are dropped without running their callbacks.
void PermissionService::Reset() { P() = PermissionState{}; }

void JavaBridge::RegisterStaticMethod(const std::string& className, const std::string& method, StaticMethod handler) {
  // Creates the class entry if there is none, so registering one method is enough for HasClass to
  // find the class.
  Classes()[className].methods[method] = std::move(handler);
}
void JavaBridge::SetStaticField(const std::string& className, const std::string& field, JavaValue value) {
  Classes()[className].fields[field] = std::move(value);
}
bool JavaBridge::HasClass(const std::string& className) { return Classes().count(className) > 0; }
void JavaBridge::RemoveClass(const std::string& className) { Classes().erase(className); }

JavaValue JavaBridge::CallStatic(const std::string& className, const std::string& method,
                                 const std::vector<JavaValue>& args) {
  auto c = Classes().find(className);
  if (c == Classes().end()) throw JavaException("java.lang.ClassNotFoundException: " + className);
  auto m = c->second.methods.find(method);
  if (m == c->second.methods.end()) throw JavaException("java.lang.NoSuchMethodError: " + className + "." + method);
  auto handler = m->second;  // the handler may register or remove classes
  return handler(args);
}

JavaValue JavaBridge::GetStatic(const std::string& className, const std::string& field) {
  auto c = Classes().find(className);
  if (c == Classes().end()) throw JavaException("java.lang.ClassNotFoundException: " + className);
  auto f = c->second.fields.find(field);
  if (f == c->second.fields.end()) throw JavaException("java.lang.NoSuchFieldError: " + className + "." + field);
  return f->second;
}

AndroidJavaClass::AndroidJavaClass(std::string className) : className_(std::move(className)) {
  // Fails at construction, before any call, when the class is not in the table at that moment.
  if (!JavaBridge::HasClass(className_)) throw JavaException("java.lang.ClassNotFoundException: " + className_);
}

}  // namespace engine::android
