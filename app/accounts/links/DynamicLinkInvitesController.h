#pragma once
// Receives dynamic links from the platform (engine::platform::DynamicLinks) and resolves the
// start-up invite status once: with the first perfect-match link, or with none after the
// no-invite time-out (2 s; 15 s on a first launch on iOS; 5 s more once a link
// verification was signalled). Links of any other match strength, and every link on iOS,
// are ignored. Once the platform's dependency check finds its services, the platform
// analytics collects only with the user's consent. A splash-scene singleton.
#include <functional>
#include <optional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Seam.h"
#include "engine/Task.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class DynamicLinkInvitesController : public MonoSingleton<DynamicLinkInvitesController> {
 public:
  using Handler = std::function<void(const std::optional<std::string>&)>;
  static inline engine::Delegate<void(const std::optional<std::string>&)> E_OnInviteStatusResolved;
  // The platform's dependency check has completed (on the frame after set-up).
  static inline bool Initialized = false;
  // Calls its argument with the analytics consent answer: at once when the question was
  // answered before, else when it is (analytics, above this library, fills it).
  static inline engine::Seam<void(std::function<void(bool)>)> WhenConsentAnswered{
      "DynamicLinkInvitesController::WhenConsentAnswered"};

  // Called at once when the status is resolved, else when it resolves.
  static void SubscribeToInviteStatusResolved(Handler handleStatusChanged);
  static void InjectDeepLink(const std::string& deeplink);
  // The time-out then waits 5000 ms longer.
  static void SignalLinkVerificationStarted() { linkVerification_ = true; }
  static bool IsResolved() { return resolved_; }
  // The platform is iOS (the desktop is not; tests set it).
  static inline bool RunsOnIOS = false;
  static constexpr const char* kWasEverLaunched = "WasEverLaunched";

  void OnDestroy() override;
  // Back to the state of a fresh process (tests).
  static void Reset();

 protected:
  void InitializeInstance() override;

 private:
  static void Resolve(std::optional<std::string> link);
  static inline bool resolved_ = false;
  static inline std::optional<std::string> link_;
  static inline bool linkVerification_ = false;
  engine::CallbackKey linkKey_;
  bool subscribed_ = false;
};

}  // namespace Varnok
