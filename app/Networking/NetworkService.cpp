/*
 * Holds the local player, the joined room, the master flag and the sent events in file-level
 * variables, so the whole process shares one set.
 */
#include "Networking/NetworkService.h"

namespace Networking {

namespace {
Player g_localPlayer;
std::shared_ptr<Room> g_room;
bool g_isMasterClient = false;
std::vector<RaisedEvent> g_raised;
}  // namespace

bool NetworkService::RaiseEvent(uint8_t eventCode, const PropertyTable& content) {
  if (!g_room) return false;
  g_raised.push_back({eventCode, content});
  return true;
}

const std::vector<RaisedEvent>& NetworkService::RaisedEvents() { return g_raised; }

Player& NetworkService::LocalPlayer() { return g_localPlayer; }
std::shared_ptr<Room> NetworkService::CurrentRoom() { return g_room; }
// The stored flag counts only together with a room: after SetRoom(nullptr, true) this still
// returns false.
bool NetworkService::IsMasterClient() { return g_room != nullptr && g_isMasterClient; }

void NetworkService::SetRoom(std::shared_ptr<Room> room, bool isMasterClient) {
  g_room = std::move(room);
  g_isMasterClient = isMasterClient;
}

void NetworkService::Reset() {
  g_room.reset();
  g_isMasterClient = false;
  g_localPlayer = Player{};
  g_raised.clear();
}

}  // namespace Networking
