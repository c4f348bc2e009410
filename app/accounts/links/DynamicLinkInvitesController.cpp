/*
 * Settles once which link, if any, started the app: a platform link, an injected one, or none when
 * the time-out ends first. All three meet in Resolve, where the first wins. The outcome is kept in
 * static state, so late subscribers are answered from it. A separate routine passes the consent
 * answer on to platform analytics.
 */
#include "accounts/links/DynamicLinkInvitesController.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/DynamicLinks.h"

namespace Varnok {

void DynamicLinkInvitesController::InitializeInstance() {
  subscribed_ = true;
  linkKey_ = engine::platform::DynamicLinks::Subscribe(
      [](const std::string& url, engine::platform::LinkMatchStrength strength) {
        if (RunsOnIOS) return;
        if (strength != engine::platform::LinkMatchStrength::Perfect) {
          engine::Log::Info("a dynamic link that is not a perfect match was ignored");
          return;
        }
        Resolve(url);
      });
  engine::Spawn([]() -> engine::Task<void> {
    co_await engine::NextFrame{};
    const bool available = engine::platform::PlatformAnalytics::CheckDependencies();
    // Set whether or not the services were found.
    Initialized = true;
    if (!available) co_return;
    try {
      if (WhenConsentAnswered)
        WhenConsentAnswered(
            [](bool granted) { engine::platform::PlatformAnalytics::SetAnalyticsCollectionEnabled(granted); });
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("platform analytics: collection not switched: ") + e.what());
    }
  }());
  engine::Spawn([]() -> engine::Task<void> {
    co_await engine::NextFrame{};
    // Read before the key is written below, or no launch would count as the first.
    const bool firstLaunch = !engine::PlayerPrefs::HasKey(kWasEverLaunched);
    engine::PlayerPrefs::SetInt(kWasEverLaunched, 1);
    co_await engine::Delay(firstLaunch && RunsOnIOS ? 15000 : 2000);
    // Read only after the first wait: a signal during those 2 s makes 7 s in all, a later one
    // changes nothing.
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
  // Set before the handlers run, so a handler that subscribes again is answered at once.
  resolved_ = true;
  link_ = std::move(link);
  // Handlers run from a copy, so the list can be emptied first.
  auto subscribers = E_OnInviteStatusResolved;
  E_OnInviteStatusResolved = nullptr;
  subscribers(link_);
}

void DynamicLinkInvitesController::OnDestroy() {
  if (subscribed_) engine::platform::DynamicLinks::Unsubscribe(linkKey_);
  subscribed_ = false;
  // A duplicate being destroyed must not clear the live instance.
  if (_instance.get() == this) _instance.reset();
  E_OnInviteStatusResolved = nullptr;
}

void DynamicLinkInvitesController::Reset() {
  E_OnInviteStatusResolved = nullptr;
  Initialized = false;
  resolved_ = false;
  link_.reset();
  linkVerification_ = false;
  RunsOnIOS = false;
}

}  // namespace Varnok
