/*
 * Returns the process-wide state of the sessions, and of the viewer and accounts code below them,
 * to its starting point by calling each owner's reset in turn.
 */
#include "Networking/SessionsState.h"

#include "Networking/Avatars/AvatarPointer.h"
#include "Networking/DormantSessionPieces.h"
#include "Networking/Mark/MarkController.h"
#include "Networking/NetClient.h"
#include "Networking/NetStates/NetStateManager.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "Networking/SessionContentLink.h"
#include "Networking/SessionManager.h"
#include "Networking/Voice/VoiceChat.h"
#include "accounts/AccountsState.h"
#include "viewer/ViewerState.h"

namespace Varnok {

// State newly added to this layer needs its own line here, or it survives the reset.
void ResetNetworkingSessionsState() {
  ResetViewerState();
  ResetAccountsState();
  Networking::NetStateManager::Reset();
  Networking::SessionContentLink::Reset();
  Networking::SessionManager::Reset();
  Networking::NetClient::Reset();
  Networking::MarkController::Reset();
  Networking::SessionControllerBase::Reset();
  Networking::TakeoverButton::Reset();
  Networking::TempTakeoverButton::Reset();
  Networking::VoIPButton::Reset();
  Networking::VoiceChat::Reset();
  // Cleared by assignment; code that needs a checksum in the nickname must fill the seam again
  // afterwards.
  Networking::NetUserInitializer::ChecksumSource = nullptr;
  Networking::GalleriesMatch::Reset();
  Networking::AvatarPointer::Reset();
}

}  // namespace Varnok
