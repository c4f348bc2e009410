#pragma once
// The second route to the runtime permissions: hands a whole list to the maker's Java
// class PermissionGranter, which answers later with an engine message to the scene object
// "PermissionGranter" (this component renames its object so the answer reaches it):
// "true" (all granted), or "false" followed by the denied names, fields split by "|".
// The callback then gets the denied names (empty when none), or {"Exception"} for any
// other answer. Nothing in this build calls RequestPermissions. A scene singleton.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Android.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class PermissionRequester : public MonoSingleton<PermissionRequester> {
 public:
  using Callback = std::function<void(const std::vector<std::string>&)>;
  static constexpr const char* PERMISSION_GRANTED = "PERMISSION_GRANTED";
  static constexpr const char* PERMISSION_DENIED = "PERMISSION_DENIED";
  static constexpr const char* PERMISSION_GRANTER = "PermissionGranter";
  static constexpr const char* PERMISSION_GRANTER_CLASS = "co.varnokutils.viewerplugin.PermissionGranter";
  static inline bool PermissionsCheckFinished = false;

  void RequestPermissions(const std::vector<std::string>& permissions, Callback callback);
  void permissionRequestCallbackInternal(const std::string& message);
  // No check finished and no Java class or activity held.
  static void Reset() {
    PermissionsCheckFinished = false;
    _permissionGranterClass.reset();
    _activity = {};
  }

 protected:
  void InitializeInstance() override;

 private:
  Callback _permissionRequestCallback;
  static inline std::optional<engine::android::AndroidJavaClass> _permissionGranterClass;
  static inline engine::android::JavaObject _activity;
};

}  // namespace Varnok
