#pragma once
// The room-based networking service as the viewer sees it: one client of the room service
// (engine/rooms) for the whole app, the local player with its custom properties, and the
// room the device is in (none outside a shared session). The local player always exists
// and keeps what is set on it, in and out of rooms.
//
// Callbacks reach the registered targets from the per-frame pump (InstallFramePump), on
// the main thread. The connection settings (broker address, credentials, application id,
// version, region) are read from "roomService.json" in the persistent data folder; the
// password is never logged. Main thread only.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/rooms/RoomClient.h"

namespace Networking {

using PropertyValue = engine::rooms::Value;
using PropertyTable = engine::rooms::PropertyTable;
using RoomInfo = engine::rooms::RoomInfo;
using DisconnectCause = engine::rooms::DisconnectCause;
using RoomOptions = engine::rooms::RoomOptions;
using RaiseEventOptions = engine::rooms::RaiseEventOptions;
using ReceiverGroup = engine::rooms::ReceiverGroup;
using RpcTarget = engine::rooms::RpcTarget;
using EventData = engine::rooms::EventData;
// The service's callback base: connection, lobby, matchmaking and in-room callbacks.
using NetCallbacks = engine::rooms::Callbacks;

class Player {
 public:
  Player() = default;
  explicit Player(const engine::rooms::PlayerState& state);

  int ActorNumber = 0;
  std::string UserId;
  std::string NickName;
  bool IsLocal = false;
  bool IsMasterClient = false;

  const PropertyTable& CustomProperties() const { return _customProperties; }
  // The local player's go to the service (and so to the room); null removes the key.
  void SetCustomProperty(const std::string& key, PropertyValue value);

 private:
  friend class NetworkService;
  friend struct PlayerAccess;
  PropertyTable _customProperties;
};

class Room {
 public:
  std::string Name;
  bool IsOpen = true;
  int PlayerCount = 0;
  int MasterClientId = 0;
  PropertyTable CustomProperties;
  std::vector<Player> Players;  // in join order
};

struct RaisedEvent {
  uint8_t eventCode = 0;
  PropertyTable content;
};

class NetworkService {
 public:
  // The app's client; created on first use with the settings file's values.
  static engine::rooms::RoomClient& Client();
  // Reads the settings file into the client's settings; false (logged) when it cannot.
  static bool LoadSettings(const std::string& path);
  static std::string DefaultSettingsPath();  // persistent data folder + "roomService.json"

  static bool ConnectUsingSettings();
  static bool ConnectToRegion(const std::string& region);
  static void Disconnect();
  static bool IsConnected();
  static bool IsConnectedAndReady();
  static bool InLobby();
  static bool JoinLobby();
  static bool CreateRoom(const std::string& name, const RoomOptions& options);
  static bool JoinRoom(const std::string& name);
  static bool LeaveRoom(bool becomeInactive = true);
  // The application is quitting: transitions and requests stop.
  static bool IsQuitting();

  static Player& LocalPlayer();
  static bool SetLocalPlayerProperties(const PropertyTable& props);
  static void SetNickName(const std::string& nick);
  // The joined room, or none.
  static std::shared_ptr<Room> CurrentRoom();
  static bool InRoom() { return CurrentRoom() != nullptr; }
  static bool IsMasterClient();
  static bool SetRoomProperties(const PropertyTable& props);
  static bool SetMasterClient(int actorNumber);
  // Refused (false) outside a room.
  static bool RaiseEvent(uint8_t code, const PropertyTable& content, const RaiseEventOptions& options, bool reliable);
  // A session event to the other players of the room, reliable and not cached. The latest
  // 1024 events sent are kept in order (the session traffic, for whoever watches it).
  static bool RaiseEvent(uint8_t eventCode, const PropertyTable& content);
  static const std::deque<RaisedEvent>& RaisedEvents();

  // Remote calls on network views of fixed ids; the handler gets the sender (none when it
  // cannot be told). Refused (false) outside a room.
  using RpcHandler = std::function<void(const std::string& method, const std::vector<PropertyValue>& args, const Player* sender)>;
  static void RegisterView(int viewId, RpcHandler handler);
  static void UnregisterView(int viewId);
  static bool Rpc(int viewId, const std::string& method, RpcTarget target, const std::vector<PropertyValue>& args = {});
  // Interest groups the app receives besides group 0.
  static void SetInterestGroups(const std::vector<uint8_t>& enable, const std::vector<uint8_t>& disable);
  // Network instantiation of a template by name on every player; the new view id, 0 when
  // refused. Only the templates `accepted` names are made on arrival from other players.
  using InstantiateHandler = std::function<void(const std::string& templateName, int viewId, const Player* sender)>;
  using DestroyHandler = std::function<void(int viewId, const Player* sender)>;
  static void SetInstantiateHandlers(InstantiateHandler onInstantiate, DestroyHandler onDestroy);
  static int Instantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation, uint8_t group,
                         engine::rooms::EventCaching caching = engine::rooms::EventCaching::DoNotCache);
  // Whether `client` is the app's own client (an object made through another client, in
  // tests a second device, speaks through that one).
  static bool IsAppClient(const engine::rooms::RoomClient* client);
  static bool DestroyInstance(int viewId);
  // The master client grants or ends another player's temporary takeover.
  static bool GrantTempTakeover(int actorNumber, bool granted);
  // A player of the current room by actor number, or none.
  static const Player* FindPlayer(int actorNumber);

  static void AddCallbackTarget(NetCallbacks* target);
  static void RemoveCallbackTarget(NetCallbacks* target);

  // Runs the client's dispatch at the start of every frame. While a request is in flight a
  // frame waits up to `maxWait` for the answer (a fixed-delta run then spends app time
  // on it as a device would). Idempotent.
  static void InstallFramePump(std::chrono::milliseconds maxWait);
  static void Service();

  // A room set from outside the service (tests of what reads room properties).
  static void SetRoom(std::shared_ptr<Room> room, bool isMasterClient);
  // Disconnects, drops the client, the targets and the local player's properties (tests).
  static void Reset();
};

}  // namespace Networking
