#pragma once
// The lobby's room list as last received, and the wait for one.
#include <memory>
#include <string>
#include <vector>

#include "NetworkService/NetworkService.h"
#include "engine/Delegate.h"
#include "engine/Task.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Networking {

class SessionSearcher : public Varnok::MonoSingleton<SessionSearcher> {
 public:
  std::vector<RoomInfo> m_rooms;
  bool RoomInfoAvailable = false;
  std::shared_ptr<engine::CancellationTokenSource> _cts;
  engine::Delegate<void()> E_OnRoomsUpdatedOneShot;

  void OnReceivedRoomListUpdate(const std::vector<RoomInfo>& roomList);
  // Done when a room list is available or after `timeout` seconds; never fails.
  engine::Task<void> WaitForRoomInfo(float timeout);
  // The listed room of a gallery (see the .cpp), or none.
  std::optional<RoomInfo> GetAvailableSessionForGallery(const std::string& galleryId, const std::string& guidedSessionKey) const;
  // The listed room whose "guidedSession" is `key`, or none.
  std::optional<RoomInfo> GetSessionForGuidedKey(const std::string& key) const;
  const std::vector<RoomInfo>& GetCurrentRoomsInfo() const { return m_rooms; }

  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  engine::CallbackKey _stateChanged;
};

struct SessionUtils {
  static std::string GetRoomsInfoLog(const std::vector<RoomInfo>& rooms);
};

}  // namespace Networking
