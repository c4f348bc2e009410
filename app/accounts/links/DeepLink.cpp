#include "accounts/links/DeepLink.h"

#include "accounts/LoginPlugin/UserInfo.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "content/portal/GalleriesJsonQuery.h"
#include "engine/Prefs.h"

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

std::vector<std::shared_ptr<GalleriesJsonQuery>> DeepLink::GetStackedQueries() {
  if (!engine::PlayerPrefs::HasKey(STACKED_QUERIES_PREFS_KEY)) return {};
  try {
    return engine::json::FromText<std::vector<std::shared_ptr<GalleriesJsonQuery>>>(
        engine::PlayerPrefs::GetString(STACKED_QUERIES_PREFS_KEY));
  } catch (...) {
    return {};
  }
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
