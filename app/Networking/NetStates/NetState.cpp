/*
 * Brings the connection from nothing to the lobby by itself and, in a room, publishes the master
 * client's choice of panorama and gallery as room properties. On entry a state registers for the
 * service's callbacks, which lead to a request for the next state. The states that connect or join
 * the lobby also run a routine that repeats the call while the service refuses it.
 */
#include "Networking/NetStates/NetState.h"

#include "Networking/SessionContentLink.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/Settings/SettingsManager.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Networking {

const char* ToString(NetStateType type) {
  switch (type) {
    case NetStateType::NotInitialized: return "NotInitialized";
    case NetStateType::NotConnected: return "NotConnected";
    case NetStateType::InMasterServer: return "InMasterServer";
    case NetStateType::InLobby: return "InLobby";
    case NetStateType::InRoom: return "InRoom";
  }
  return "NotInitialized";
}

namespace {
template <class T>
std::shared_ptr<NetState> Make(engine::Object& host) {
  return host.AddComponent<T>();
}
}  // namespace

const std::vector<std::pair<NetStateType, NetState::Factory>>& NetState::NetStatesByType() {
  static const std::vector<std::pair<NetStateType, Factory>> table{
      {NetStateType::NotConnected, &Make<NotConnected>},
      {NetStateType::InMasterServer, &Make<InMasterServer>},
      {NetStateType::InLobby, &Make<InLobby>},
      {NetStateType::InRoom, &Make<InRoom>},
  };
  return table;
}

void NetState::Enter() {
  // Active before HandleEnter, since handlers start routines on this component and deactivation
  // ends them.
  if (auto o = gameObject()) o->SetActive(true);
  HandleEnter();
}

void NetState::Exit() {
  HandleExit();
  try {
    // A failure here is swallowed so that the change of state can go on; one thrown by HandleExit
    // still reaches the caller.
    if (auto o = gameObject()) o->SetActive(false);  // also ends the state's routines
  } catch (...) {
  }
}

// NotConnected

void NotConnected::HandleEnter() {
  NetworkService::Disconnect();
  // Registered after the disconnect, so a callback raised within that call does not reach this
  // state.
  NetworkService::AddCallbackTarget(this);
  StartRetry();
}

void NotConnected::HandleExit() { NetworkService::RemoveCallbackTarget(this); }

void NotConnected::OnDisconnected(DisconnectCause) {
  NetworkService::Disconnect();
  StartRetry();
}

void NotConnected::StartRetry() {
  // At most one retry runs: a new failure replaces it and starts the full wait again.
  if (m_connectionRetryRoutine) StopCoroutine(m_connectionRetryRoutine);
  m_connectionRetryRoutine = StartCoroutine(Retry());
}

engine::Routine NotConnected::Retry() {
  co_await engine::WaitSeconds{m_connectRetryInterval};
  // With the setting off the routine ends, and only a new entry or OnDisconnected starts another.
  if (!Varnok::SettingsManager::CurrentDevSettings()->SharedExperienceEnabled()) co_return;
  // A connect the service refuses to start brings no callback: wait and try again, so
  // the machine never stalls.
  while (!NetworkService::ConnectUsingSettings() && !NetworkService::IsConnected()) {
    if (NetworkService::IsQuitting()) co_return;
    // With the default interval, a connect refused at 5 s is tried again at about 10 s, 15 s and
    // so on.
    co_await engine::WaitSeconds{m_connectRetryInterval};
    if (!Varnok::SettingsManager::CurrentDevSettings()->SharedExperienceEnabled()) co_return;
  }
}

// InMasterServer

void InMasterServer::HandleEnter() {
  NetworkService::AddCallbackTarget(this);
  if (NetworkService::JoinLobby()) return;
  if (m_connectionRetryRoutine) StopCoroutine(m_connectionRetryRoutine);
  m_connectionRetryRoutine = StartCoroutine(RetryJoinLobby());
}

void InMasterServer::HandleExit() { NetworkService::RemoveCallbackTarget(this); }

engine::Routine InMasterServer::RetryJoinLobby() {
  co_await engine::NextFrame{};
  while (!NetworkService::JoinLobby()) co_await engine::WaitSeconds{m_connectRetryInterval};
}

// InRoom

void InRoom::HandleEnter() {
  NetworkService::AddCallbackTarget(this);
  // Publishes selections made from now on; the one current at entry is not written here.
  _panoSelectedKey = SessionContentLink::E_PanoSelected.Add([](SessionContentLink::PanoramicPtr pano) {
    if (pano && NetworkService::IsMasterClient()) NetworkService::SetRoomProperties({{"panoId", pano->Id()}});
  });
  _galleryChangedKey = SessionContentLink::E_OnGalleryChanged.Add(
      [](SessionContentLink::GalleryPtr, SessionContentLink::GalleryPtr next) {
        if (next && NetworkService::IsMasterClient()) NetworkService::SetRoomProperties({{"galleryId", next->Id()}});
      });
}

void InRoom::HandleExit() {
  NetworkService::RemoveCallbackTarget(this);
  // Without these removals each new stay in a room would add another pair of handlers and write
  // the properties repeatedly.
  SessionContentLink::E_PanoSelected.Remove(_panoSelectedKey);
  SessionContentLink::E_OnGalleryChanged.Remove(_galleryChangedKey);
}

}  // namespace Networking
