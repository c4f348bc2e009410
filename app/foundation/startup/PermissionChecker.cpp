/*
 * The request routine and the focus handler share PermissionAllowed, refocused and the asked name;
 * whichever sees the answer first stores the grant state and clears the name, which makes later
 * focus events do nothing.
 */
#include "foundation/startup/PermissionChecker.h"

#include "engine/Wait.h"
#include "engine/platform/Android.h"

namespace Varnok {

using engine::android::Permission;

engine::Routine PermissionChecker::StartPermissionRequest(std::string permission) {
  // PermissionAllowed keeps its earlier value here.
  if (permission.empty()) co_return;
  PermissionAllowed = Permission::HasUserAuthorizedPermission(permission);
  if (PermissionAllowed) {
    co_await engine::NextFrame{};
    co_return;
  }
  refocused = false;
  CurrentlyAskedPermission = permission;
  // The number ties a callback to its own question: a late answer to request 1 stores 1 and can't
  // end the wait of request 2.
  const uint64_t request = ++request_;
  std::weak_ptr<engine::Component> self = weak_from_this();
  auto answered = [self, request](const std::string&) {
    if (auto s = std::static_pointer_cast<PermissionChecker>(engine::Live(self))) s->answeredRequest_ = request;
  };
  // One handler serves both outcomes, so the grant state is read again afterwards to learn which
  // it was.
  Permission::RequestUserPermission(permission, {answered, answered});
  while (!refocused) {
    co_await engine::NextFrame{};
    if (refocused) break;
    // An answer without a focus change: the grant state or the platform's callback tells.
    if (answeredRequest_ == request || Permission::HasUserAuthorizedPermission(permission)) {
      PermissionAllowed = Permission::HasUserAuthorizedPermission(permission);
      CurrentlyAskedPermission.clear();
      break;
    }
  }
}

void PermissionChecker::FinishedPermissionGranting() { SetEnabled(false); }

void PermissionChecker::OnApplicationFocus(bool focused) {
  if (!focused || CurrentlyAskedPermission.empty()) return;
  PermissionAllowed = Permission::HasUserAuthorizedPermission(CurrentlyAskedPermission);
  CurrentlyAskedPermission.clear();
  refocused = true;
}

}  // namespace Varnok
