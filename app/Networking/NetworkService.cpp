#include "Networking/NetworkService.h"

namespace Networking {

namespace {
Player g_localPlayer;
std::shared_ptr<Room> g_room;
bool g_isMasterClient = false;
}  // namespace

Player& NetworkService::LocalPlayer() { return g_localPlayer; }
std::shared_ptr<Room> NetworkService::CurrentRoom() { return g_room; }
bool NetworkService::IsMasterClient() { return g_room != nullptr && g_isMasterClient; }

void NetworkService::SetRoom(std::shared_ptr<Room> room, bool isMasterClient) {
  g_room = std::move(room);
  g_isMasterClient = isMasterClient;
}

void NetworkService::Reset() {
  g_room.reset();
  g_isMasterClient = false;
  g_localPlayer = Player{};
}

}  // namespace Networking
