#include "Networking/MasterServer.h"

#include <stdexcept>

namespace Networking {

bool MasterServer::Connect(const std::string& region) {
  Instance()->m_region = region;
  return NetworkService::ConnectToRegion(region);
}

void MasterServer::Disconnect() {
  // A disconnect asked for is not undone by a reconnection still under way.
  if (HasInstance() && _instance->m_reconnectRoutine) _instance->StopCoroutine(_instance->m_reconnectRoutine);
  NetworkService::Disconnect();
}

void MasterServer::Start() {
  if (!Connect(DefaultRegion)) ReconnectToTheServer();
}

void MasterServer::ReconnectToTheServer() {
  if (NetworkService::IsConnected()) throw std::logic_error("Trying to reconnect while being connected");
  if (m_reconnectRoutine) StopCoroutine(m_reconnectRoutine);
  m_reconnectRoutine = StartCoroutine(Reconnect());
}

engine::Routine MasterServer::Reconnect() {
  while (!NetworkService::IsConnected()) {
    Connect(m_region);
    co_await m_reconnectDelay;
  }
}

void MasterServer::OnDisconnected(DisconnectCause cause) {
  E_DisconnectedFromMasterServer();
  if (cause == DisconnectCause::DisconnectByClientLogic || cause == DisconnectCause::None) return;
  // A failed attempt of the running routine is tried again at its next turn (on the next
  // node); a connection that was up and went starts the routine at once.
  if (m_reconnectRoutine && !m_reconnectRoutine->Ended()) return;
  ReconnectToTheServer();
}

void MasterServer::Reset() {
  E_ConnectedToLobby.Clear();
  E_DisconnectedFromLobby.Clear();
  E_ConnectedToMasterServer.Clear();
  E_DisconnectedFromMasterServer.Clear();
}

}  // namespace Networking
