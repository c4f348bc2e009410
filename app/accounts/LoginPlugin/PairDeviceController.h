#pragma once
// Device pairing. So far the session renewal the splash flow asks for: no pairing can be
// stored yet (pairing arrives with the accounts subsystem), so there is nothing to replay
// and TryRenewSession answers false.
#include <string>

#include "accounts/LoginPlugin/LogInData.h"
#include "engine/Delegate.h"

namespace Varnok {

class PairDeviceController {
 public:
  static inline engine::Delegate<void(const LogInData&)> E_OnLoginSuccess;
  static inline engine::Delegate<void(const LogInData&)> E_OnLoginFailed;
  static inline engine::Delegate<void()> E_OnLoginCancelled;
  static inline engine::Delegate<void(const std::string&)> E_PairingCodeReceived;
  static void Reset() {
    E_OnLoginSuccess.Clear();
    E_OnLoginFailed.Clear();
    E_OnLoginCancelled.Clear();
    E_PairingCodeReceived.Clear();
  }

  // With stored login data: raises E_OnLoginSuccess with it, marked as a renewal, and
  // answers true; without: false.
  static bool TryRenewSession() { return false; }
  static void PairDevice() {}
  static void CancelPairing() {}
  static void UnpairDevice() {}
};

}  // namespace Varnok
