#include "accounts/links/DynamicLinkInvitesController.h"

#include "engine/Prefs.h"
#include "engine/Task.h"

namespace Varnok {
namespace {
constexpr const char* kWasEverLaunched = "WasEverLaunched";
}

void DynamicLinkInvitesController::InitializeInstance() {
  // No platform dependency check or link receiver on the desktop: the check completes at
  // once without services, and the time-out answers with no link.
  Initialized = true;
  engine::Spawn([]() -> engine::Task<void> {
    co_await engine::NextFrame{};
    engine::PlayerPrefs::SetInt(kWasEverLaunched, 1);
    co_await engine::Delay(2000);  // the longer first-launch wait is iOS's
    if (linkVerification_) co_await engine::Delay(5000);
    co_await engine::NextFrame{};
    Resolve(std::nullopt);
  }());
}

void DynamicLinkInvitesController::SubscribeToInviteStatusResolved(Handler handler) {
  if (!handler) return;
  if (resolved_) {
    handler(link_);
    return;
  }
  E_OnInviteStatusResolved += handler;
}

void DynamicLinkInvitesController::InjectDeepLink(const std::string& deeplink) { Resolve(deeplink); }

void DynamicLinkInvitesController::Resolve(std::optional<std::string> link) {
  if (resolved_) return;
  resolved_ = true;
  link_ = std::move(link);
  auto subscribers = E_OnInviteStatusResolved;
  E_OnInviteStatusResolved = nullptr;
  subscribers(link_);
}

void DynamicLinkInvitesController::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
  E_OnInviteStatusResolved = nullptr;
}

void DynamicLinkInvitesController::Reset() {
  E_OnInviteStatusResolved = nullptr;
  Initialized = false;
  resolved_ = false;
  link_.reset();
  linkVerification_ = false;
}

}  // namespace Varnok
