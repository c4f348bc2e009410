#pragma once
// A stand-alone connection to the room service, directed to one region: Connect(region)
// goes to that region's nodes ("roomService.json"'s node list; the next node after each
// one lost or refused), and a lost or failed connection is retried every
// m_reconnectInterval seconds until the service is back. No flow of the viewer uses it:
// it acts only while a scene carries it (it starts by connecting to "Eu"), and then takes
// the service's callbacks to raise its four events. Main thread only.
#include <string>

#include "NetworkService/NetworkService.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "engine/Wait.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Networking {

class MasterServer : public Varnok::MonoSingleton<MasterServer>, public NetCallbacks {
 public:
  static constexpr const char* DefaultRegion = "Eu";

  float m_reconnectInterval = 5.0f;
  engine::WaitSeconds m_reconnectDelay{5.0};
  engine::Coroutine m_reconnectRoutine;
  std::string m_region;

  static inline engine::Delegate<void()> E_ConnectedToLobby;
  static inline engine::Delegate<void()> E_DisconnectedFromLobby;
  static inline engine::Delegate<void()> E_ConnectedToMasterServer;
  static inline engine::Delegate<void()> E_DisconnectedFromMasterServer;

  // Stores the region and asks the service to connect there; false when the request
  // cannot be sent (already connecting or connected, no node serves the region).
  static bool Connect(const std::string& region);
  static void Disconnect();
  // Throws std::logic_error "Trying to reconnect while being connected" when connected;
  // otherwise (re)starts the routine: until connected, Connect(m_region), then wait.
  void ReconnectToTheServer();

  void Start() override;
  void OnEnable() override { NetworkService::AddCallbackTarget(this); }
  void OnDisable() override { NetworkService::RemoveCallbackTarget(this); }
  void OnDestroy() override { NetworkService::RemoveCallbackTarget(this); }

  void OnConnectedToMaster() override { E_ConnectedToMasterServer(); }
  void OnDisconnected(DisconnectCause cause) override;
  void OnJoinedLobby() override { E_ConnectedToLobby(); }
  void OnLeftLobby() override { E_DisconnectedFromLobby(); }

  // Forgets the instance's events' subscribers (tests).
  static void Reset();

 protected:
  void InitializeInstance() override { m_reconnectDelay = engine::WaitSeconds{m_reconnectInterval}; }

 private:
  engine::Routine Reconnect();
};

}  // namespace Networking
