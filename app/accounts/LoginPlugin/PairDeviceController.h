#pragma once
// Device pairing: the device asks the portal for a short pairing code, shows it (through
// E_PairingCodeReceived) and polls every 5 s until somebody confirms the code in the portal
// under their account; the portal then hands out the account's public id, the login of the
// device sign-in. One flow at a time; each ends with exactly one of E_OnLoginSuccess,
// E_OnLoginFailed ("Failed to pair device") and E_OnLoginCancelled, raised at the end of a
// frame. A pairing-code answer without a code or with a failing status fails the flow, and
// polling ends when the code's lifetime runs out (the portal's "ExpiresInSeconds", else
// DefaultCodeLifetimeSeconds): the flow then fails as timed out.
// The same success event replays a stored pairing at start (TryRenewSession).
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "accounts/LoginPlugin/LogInData.h"
#include "engine/Delegate.h"
#include "engine/Json.h"
#include "engine/Task.h"
#include "foundation/requests/PortalResponse.h"

namespace Varnok {

struct PairingCodeResponse : PortalResponse {
  std::string PairingCode;
  // How long the code can be confirmed; 0 or less when the portal does not say.
  int32_t ExpiresInSeconds = 0;
  static const engine::json::MemberTable<PairingCodeResponse>& JsonTable();
};

struct ExchangeCredentialsResponse : PortalResponse {
  std::string PublicId;
  static const engine::json::MemberTable<ExchangeCredentialsResponse>& JsonTable();
};

class PairDeviceController {
 public:
  static constexpr const char* getPairingCodeEndpoint = "/generatePairingCodeV2";
  static constexpr const char* exchangeCredentialsEndpoint = "/exchangeCredentialsV2";
  static constexpr const char* kPairingFailed = "Failed to pair device";
  // The wait between two exchange requests.
  static inline int PollIntervalMs = 5000;
  // How long a code lasts when the portal's answer does not say.
  static inline int DefaultCodeLifetimeSeconds = 300;

  static inline engine::Delegate<void(const LogInData&)> E_OnLoginSuccess;
  static inline engine::Delegate<void(const LogInData&)> E_OnLoginFailed;
  static inline engine::Delegate<void()> E_OnLoginCancelled;
  static inline engine::Delegate<void(const std::string&)> E_PairingCodeReceived;

  static bool IsPairing() { return isPairing_; }

  // False (and nothing happens) while a flow runs; otherwise starts one and answers true.
  static bool PairDevice();
  // The running flow ends with E_OnLoginCancelled; nothing when idle.
  static void CancelPairing();
  // With stored login data: raises E_OnLoginSuccess with it (a renewal) and answers true;
  // without: false, nothing raised.
  static bool TryRenewSession();
  static void UnpairDevice() { LogInData::RemoveFromPrefs(); }

  // Events cleared, no flow (a running one is cancelled), default interval and lifetime (tests).
  static void Reset();

 private:
  static engine::Task<void> Flow(std::shared_ptr<engine::CancellationTokenSource> source);
  static inline bool isPairing_ = false;
  static inline std::shared_ptr<engine::CancellationTokenSource> source_;
};

}  // namespace Varnok
