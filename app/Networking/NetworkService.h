#pragma once
// The networking service as the viewer sees it: the local player with its custom
// properties, and the room the device is in (none outside a shared session). It works
// outside a room: the local player always exists and keeps what is set on it. Main thread
// only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace Networking {

using PropertyValue = std::variant<bool, int, float, std::string>;
using PropertyTable = std::map<std::string, PropertyValue>;

class Player {
 public:
  const PropertyTable& CustomProperties() const { return _customProperties; }
  void SetCustomProperty(const std::string& key, PropertyValue value) { _customProperties[key] = std::move(value); }

 private:
  PropertyTable _customProperties;
};

class Room {
 public:
  PropertyTable CustomProperties;
};

class NetworkService {
 public:
  static Player& LocalPlayer();
  // The joined room, or none.
  static std::shared_ptr<Room> CurrentRoom();
  static bool InRoom() { return CurrentRoom() != nullptr; }
  static bool IsMasterClient();

  // Set by the shared-session client when it joins or leaves a room (and by tests).
  static void SetRoom(std::shared_ptr<Room> room, bool isMasterClient);
  // Leaves the room and forgets the local player's properties (tests).
  static void Reset();
};

}  // namespace Networking
