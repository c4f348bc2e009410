#include "Networking/SessionsState.h"

#include "Networking/DormantSessionPieces.h"
#include "Networking/NetStates/NetStateManager.h"
#include "Networking/SessionContentLink.h"
#include "Networking/SessionManager.h"
#include "accounts/AccountsState.h"
#include "viewer/ViewerState.h"

namespace Varnok {

void ResetNetworkingSessionsState() {
  ResetViewerState();
  ResetAccountsState();
  Networking::NetStateManager::Reset();
  Networking::SessionContentLink::Reset();
  Networking::SessionManager::Reset();
  Networking::NetUserInitializer::ChecksumSource = nullptr;
  Networking::GalleriesMatch::Reset();
}

}  // namespace Varnok
