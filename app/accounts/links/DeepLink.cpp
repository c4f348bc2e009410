#include "accounts/links/DeepLink.h"

#include "accounts/LoginPlugin/UserInfo.h"
#include "accounts/links/DynamicLinkInvitesController.h"

namespace Varnok {

void DeepLink::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  DynamicLinkInvitesController::SubscribeToInviteStatusResolved(&DeepLink::OnInviteResponse);
}

void DeepLink::OnInviteResponse(const std::optional<std::string>&) {
  if (InviteStatusResolved) return;
  InviteStatusResolved = true;
}

void DeepLink::Reset() {
  E_Set.Clear();
  InviteStatusResolved = IsResolvingDeeplink = IsSet = false;
  UserInfo.reset();
  ViewableId.clear();
  DlinkCustomSettings = engine::json::Json::object();
  initialized_ = false;
}

}  // namespace Varnok
