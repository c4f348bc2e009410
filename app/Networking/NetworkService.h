#pragma once
// The networking service as the viewer sees it: the local player with its custom
// properties, and the room the device is in (none outside a shared session). It works
// outside a room: the local player always exists and keeps what is set on it. Main thread
// only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

struct RaisedEvent {
  uint8_t eventCode = 0;
  PropertyTable content;
};

class NetworkService {
 public:
  // Sends a session event to the other players of the room; refused (false) outside a
  // room. The events sent are kept in order (the session traffic, for whoever watches it).
  static bool RaiseEvent(uint8_t eventCode, const PropertyTable& content);
  static const std::vector<RaisedEvent>& RaisedEvents();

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
