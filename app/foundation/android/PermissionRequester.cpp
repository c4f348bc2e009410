/*
 * Passes permission lists to a Java class and translates its text answer into a list for the
 * stored callback. Initialization names the object, registers the message handler and, on an
 * Android device, fetches the Java class and activity. RequestPermissions depends on that setup,
 * and its answer arrives separately through permissionRequestCallbackInternal.
 */
#include "foundation/android/PermissionRequester.h"

#include <strings.h>

#include "engine/Engine.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Messages.h"

namespace Varnok {
namespace {
// Keeps empty fields and returns at least one field even for empty text, so callers may read
// element 0. "false|A|B" gives "false", "A", "B".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}
bool IsWord(const std::string& field, const char* word) { return strcasecmp(field.c_str(), word) == 0; }
}  // namespace

void PermissionRequester::InitializeInstance() {
  auto object = gameObject();
  if (object->name() != PERMISSION_GRANTER) object->SetName(PERMISSION_GRANTER);
  // The handler captures a weak reference, so a message arriving after the component is gone is
  // ignored.
  auto self = engine::WeakSelf(this);
  engine::RegisterMessageHandler(shared_from_this(), "permissionRequestCallbackInternal", [self](const std::string& m) {
    if (auto s = engine::Live(self)) s->permissionRequestCallbackInternal(m);
  });
  if (engine::Application::isEditor() || engine::platform::DeviceInfo::platform() != engine::platform::RuntimePlatform::Android)
    return;
  _permissionGranterClass.emplace(PERMISSION_GRANTER_CLASS);
  _activity = engine::android::AndroidJavaClass(engine::android::kPlayerClass)
                  .GetStatic<engine::android::JavaObject>("currentActivity");
}

void PermissionRequester::RequestPermissions(const std::vector<std::string>& permissions, Callback callback) {
  // Stored before the Java call because the answer comes through another method. There is one
  // slot: a second request replaces the callback of the first.
  _permissionRequestCallback = std::move(callback);
  if (engine::Application::isEditor()) {
    // The editor has no Java side, so it reports at once that nothing was denied.
    if (_permissionRequestCallback) _permissionRequestCallback({});
    return;
  }
  std::string joined;
  for (size_t i = 0; i < permissions.size(); ++i) joined += (i ? "|" : "") + permissions[i];
  // Empty unless InitializeInstance ran on an Android device.
  if (!_permissionGranterClass) throw engine::android::JavaException("PermissionGranter is only on Android");
  _permissionGranterClass->CallStatic("grantPermissions", _activity, joined);
}

void PermissionRequester::permissionRequestCallbackInternal(const std::string& message) {
  auto fields = Split(message, '|');
  std::vector<std::string> result;
  // Case is ignored. "false|A" yields {"A"}, "true" leaves the list empty, and an empty message
  // yields {"Exception"}.
  if (IsWord(fields[0], "false"))
    result.assign(fields.begin() + 1, fields.end());
  else if (!IsWord(fields[0], "true"))
    result = {"Exception"};
  if (_permissionRequestCallback) _permissionRequestCallback(result);
}

}  // namespace Varnok
