/*
 * Puts the process-wide state of accounts, records and UI back to its defaults in one call, by way
 * of each class's own static Reset. A pairing flow still under way is cancelled there and raises
 * no event.
 */
#include "accounts/AccountsState.h"

#include "accounts/LoginPlugin/AccountsServices.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "accounts/LoginScreen/LogInController.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "accounts/links/DeepLink.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "records/Remote/RecordsState.h"
#include "ui/UiState.h"

namespace Varnok {

void ResetAccountsState() {
  ResetRecordsState();
  ResetUiState();
  DeepLink::Reset();
  DynamicLinkInvitesController::Reset();
  LogInController::Reset();
  ErrorCanvasController::Reset();
  PairDeviceController::Reset();
  UserAuthenticator::Reset();
  AccountsServices::Reset();
}

}  // namespace Varnok
