/*
 * Gives each stage of the connection its own class, so a service callback means only what the
 * active stage makes of it. The normal path is NotConnected, InMasterServer, InLobby, InRoom;
 * leaving a room goes back to InMasterServer, which joins the lobby again, and a lost connection
 * leads back to NotConnected. Enter and Exit wrap each state's HandleEnter and HandleExit, where
 * it registers and unregisters itself.
 */
#pragma once
// The connection state machine's states: one scene component each, exactly one active and
// registered for the service's callbacks at a time. A state asks for a transition through
// E_StateChangeRequested; NetStateManager carries it out.
#include <map>
#include <memory>

#include "NetworkService/NetworkService.h"
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Networking {

enum class NetStateType : int32_t { NotInitialized = 0, NotConnected = 1, InMasterServer = 2, InLobby = 3, InRoom = 4 };
const char* ToString(NetStateType type);

class NetState : public engine::Component, public NetCallbacks {
 public:
  // The state class of each type, in table order (NotInitialized has none).
  using Factory = std::shared_ptr<NetState> (*)(engine::Object& host);
  static const std::vector<std::pair<NetStateType, Factory>>& NetStatesByType();

  // Belongs to one state object, so a listener must subscribe to each state it wants to hear from.
  engine::Delegate<void(NetStateType)> E_StateChangeRequested;

  virtual NetStateType Type() const = 0;
  virtual void HandleExit() {}
  virtual void HandleEnter() {}
  virtual void Initialize() {}

  // Activation and deactivation, by the manager only.
  void Enter();
  void Exit();

  // Covers a state destroyed while active, when HandleExit has not unregistered it.
  void OnDestroy() override { NetworkService::RemoveCallbackTarget(this); }

 protected:
  void Request(NetStateType next) { E_StateChangeRequested(next); }
};

class NotConnected : public NetState {
 public:
  float m_connectRetryInterval = 5.0f;
  // Kept so that a restart can stop the previous routine.
  engine::Coroutine m_connectionRetryRoutine;

  NetStateType Type() const override { return NetStateType::NotConnected; }
  void HandleEnter() override;
  void HandleExit() override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnConnectedToMaster() override { Request(NetStateType::InMasterServer); }

 private:
  void StartRetry();
  engine::Routine Retry();
};

class InMasterServer : public NetState {
 public:
  // Static, so one value holds for all objects of this class, unlike the interval of NotConnected.
  static inline float m_connectRetryInterval = 0.5f;
  engine::Coroutine m_connectionRetryRoutine;

  NetStateType Type() const override { return NetStateType::InMasterServer; }
  void HandleEnter() override;
  void HandleExit() override;
  void OnJoinedLobby() override { Request(NetStateType::InLobby); }
  void OnDisconnected(DisconnectCause) override { Request(NetStateType::NotConnected); }

 private:
  engine::Routine RetryJoinLobby();
};

// Starts nothing on its own and waits for the service to report a joined room or a lost
// connection.
class InLobby : public NetState {
 public:
  NetStateType Type() const override { return NetStateType::InLobby; }
  void HandleEnter() override { NetworkService::AddCallbackTarget(this); }
  void HandleExit() override { NetworkService::RemoveCallbackTarget(this); }
  void OnJoinedRoom() override { Request(NetStateType::InRoom); }
  void OnDisconnected(DisconnectCause) override { Request(NetStateType::NotConnected); }
};

class InRoom : public NetState {
 public:
  NetStateType Type() const override { return NetStateType::InRoom; }
  void HandleEnter() override;
  void HandleExit() override;
  // Tells that the room was left while the connection lives on; the check drops a report that no
  // longer holds.
  void OnConnectedToMaster() override {
    if (NetworkService::IsConnected()) Request(NetStateType::InMasterServer);
  }
  void OnDisconnected(DisconnectCause) override { Request(NetStateType::NotConnected); }

 private:
  engine::CallbackKey _panoSelectedKey, _galleryChangedKey;
};

}  // namespace Networking
