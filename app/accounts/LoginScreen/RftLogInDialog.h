#pragma once
// The sign-in dialog of the desktop headset edition's splash: pairing by code, the device
// sign-in and sign-out, as the phone's login dialog runs them, with a renewal flag of its
// own that the edition's splash flow waits for.
#include "accounts/LoginScreen/LogInController.h"

namespace Varnok {

class RftLogInDialog : public LogInController {
 public:
  static inline bool WasSessionRenewHandled = false;

 protected:
  bool& RenewHandledFlag() override { return WasSessionRenewHandled; }
};

}  // namespace Varnok
