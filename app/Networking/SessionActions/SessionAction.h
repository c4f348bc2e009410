#pragma once
// One request to the networking service with its outcome: the request raises
// E_InProgress, the service's answer E_Succeeded or E_Failed.
#include "NetworkService/NetworkService.h"
#include "engine/Delegate.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Networking {

template <class T>
class SessionAction : public Varnok::MonoSingleton<T>, public NetCallbacks {
 public:
  engine::Delegate<void()> E_Succeeded, E_Failed, E_InProgress;
  bool InProgress = false;

  void OnDestroy() override { NetworkService::RemoveCallbackTarget(this); }
  // A lost link ends the request unanswered: the next lobby visit starts afresh.
  void OnDisconnected(DisconnectCause) override { InProgress = false; }

 protected:
  void Begin(bool announce = true) {
    InProgress = true;
    if (announce) E_InProgress();
  }
  void Succeed() {
    InProgress = false;
    E_Succeeded();
  }
  void Fail() {
    InProgress = false;
    E_Failed();
  }
};

class SessionCreator : public SessionAction<SessionCreator> {
 public:
  // Creates the room named after the gallery, with the session's properties listed in the lobby.
  void CreateSession(const std::string& galleryId, const std::string& panoId, const std::string& guidedSessionFollowKey,
                     int32_t followMode);
  // The code of the last refusal (0 when none).
  int LastFailureCode = 0;
  std::string LastRoomName;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(int returnCode, const std::string& message) override;
};

class SessionJoiner : public SessionAction<SessionJoiner> {
 public:
  void JoinSession(const std::string& sessionName);
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int returnCode, const std::string& message) override;
};

class SessionLeaver : public SessionAction<SessionLeaver> {
 public:
  void LeaveSession();
  void OnLeftRoom() override;
};

}  // namespace Networking
