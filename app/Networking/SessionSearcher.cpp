#include "Networking/SessionSearcher.h"

#include <algorithm>

#include "engine/Engine.h"

#include "Networking/NetStates/NetStateManager.h"
#include "NetworkService/SharedExperienceNetExtensions.h"

namespace Networking {

namespace {
// Several listed rooms can match (a room keeps its name when its presenter takes it to
// another tour, and rooms of one guided session share their key): the fullest wins, then
// the first by name, so every device picks the same one.
// A room a peer listed with a text key of another type cannot be read (its readers fail on
// it): it is no candidate, rather than failing the whole search.
bool Readable(const RoomInfo& r) {
  for (const char* key : {"galleryId", "guidedSession", "panoId"}) {
    auto it = r.CustomProperties.find(key);
    if (it != r.CustomProperties.end() && !std::holds_alternative<std::monostate>(it->second) &&
        !std::holds_alternative<std::string>(it->second))
      return false;
  }
  return true;
}

std::optional<RoomInfo> Best(const std::vector<RoomInfo>& rooms, const std::function<bool(const RoomInfo&)>& match) {
  const RoomInfo* best = nullptr;
  for (auto& r : rooms) {
    if (!Readable(r) || !match(r)) continue;
    if (!best || r.PlayerCount > best->PlayerCount || (r.PlayerCount == best->PlayerCount && r.Name < best->Name)) best = &r;
  }
  return best ? std::optional<RoomInfo>(*best) : std::nullopt;
}
}  // namespace

void SessionSearcher::InitializeInstance() {
  // A list from an earlier stay in the lobby is stale.
  _stateChanged = NetStateManager::E_StateChanged.Add([this](NetStateType) { RoomInfoAvailable = false; });
}

void SessionSearcher::OnDestroy() { NetStateManager::E_StateChanged.Remove(_stateChanged); }

void SessionSearcher::OnReceivedRoomListUpdate(const std::vector<RoomInfo>& roomList) {
  m_rooms = roomList;
  RoomInfoAvailable = true;
  if (_cts) _cts->Cancel();
  auto oneShot = E_OnRoomsUpdatedOneShot;
  E_OnRoomsUpdatedOneShot.Clear();
  oneShot();
}

engine::Task<void> SessionSearcher::WaitForRoomInfo(float timeout) {
  if (RoomInfoAvailable) co_return;
  if (!_cts) _cts = std::make_shared<engine::CancellationTokenSource>();
  auto cts = _cts;
  engine::CancellationToken token = cts->Token();
  double until = engine::Time::realtimeSinceStartup() + timeout;
  // Named, not a temporary: g++ 12 can destroy a co_await temporary twice.
  engine::WaitUntil wait{[token, until] { return token.IsCancellationRequested() || engine::Time::realtimeSinceStartup() >= until; }};
  co_await wait;
  if (_cts == cts) _cts.reset();
  co_await engine::NextFrame{};
}

std::optional<RoomInfo> SessionSearcher::GetAvailableSessionForGallery(const std::string& galleryId,
                                                                       const std::string& key) const {
  if (key.empty())
    return Best(m_rooms, [&](const RoomInfo& r) { return SharedExperienceNetExtensions::GetGalleryId(r.CustomProperties) == galleryId; });
  return Best(m_rooms, [&](const RoomInfo& r) { return r.Name == galleryId; });
}

std::optional<RoomInfo> SessionSearcher::GetSessionForGuidedKey(const std::string& key) const {
  return Best(m_rooms, [&](const RoomInfo& r) { return SharedExperienceNetExtensions::GetGuidedSessionKey(r.CustomProperties) == key; });
}

std::string SessionUtils::GetRoomsInfoLog(const std::vector<RoomInfo>& rooms) {
  std::string s = "Available rooms: ";
  for (auto& r : rooms)
    s += "\n" + r.Name + " :: IsOpen: " + (r.IsOpen ? "True" : "False") + " PlayerCount: " + std::to_string(r.PlayerCount);
  return s;
}

}  // namespace Networking
