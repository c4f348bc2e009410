#pragma once
// The room-based networking service's client: connect, the lobby and its room list,
// rooms created and joined by name, room and player custom properties, the master client,
// events with receivers and caching, remote calls on view ids and network instantiation,
// over an MQTT broker with the room keeper as the authority (engine/rooms/Protocol.h).
//
// Every callback is delivered from Service(), which the owner calls once a frame on its
// own thread. Each request either is refused at once (false, nothing happens) or is
// answered by a callback: a connect ends in OnConnectedToMaster or OnDisconnected, a create
// or join in OnJoinedRoom or its failure, a leave in OnLeftRoom then OnConnectedToMaster.
// The local player's properties live outside rooms and go with every join.
#include <chrono>
#include <deque>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/Protocol.h"

namespace engine::rooms {

// One node of the room service's broker; a node without a region serves every region.
struct BrokerNode {
  std::string host;
  int port = 1883;
  std::string region;
};

struct ClientSettings {
  // The node in use: its host and port are taken from `nodes` at each connect when there
  // is a node list.
  BrokerSettings broker;
  // The nodes of a clustered broker, tried in turn: a connect goes to the node after the
  // last one that was lost or refused. Empty: `broker` is the one node.
  std::vector<BrokerNode> nodes;
  // The topic root: application id, version and region.
  std::string app = "panoviewer", version = "3", region = "Eu";
  // How long a connect waits for the keeper, and a request for its answer.
  std::chrono::milliseconds answerTimeout{10000};
};

// Reads {"host","port","username","password","app","version","region","keepAlive","nodes"}
// (keepAlive: the link's keep-alive in seconds, 5 to 600; nodes: [{"host","port","region"}],
// region optional); missing keys keep what `out` holds. An error text, and `out` untouched,
// when the file cannot be read, is not a JSON object, or holds a host or port that is not
// one (a port outside 1 to 65535, an empty host or one with spaces or control characters).
std::string LoadClientSettings(const std::string& path, ClientSettings& out);
// Whether `host` can be a broker's host name or address.
bool ValidBrokerHost(const std::string& host);

enum class DisconnectCause {
  None,
  DisconnectByClientLogic,
  ExceptionOnConnect,     // the broker could not be reached
  AuthenticationFailed,   // the broker refused the credentials
  ServerTimeout,          // no keeper answered
  Exception,              // the link was lost
};
const char* ToString(DisconnectCause cause);

struct RoomInfo {
  std::string Name;
  bool IsOpen = true;
  int PlayerCount = 0;
  int MaxPlayers = 0;
  bool RemovedFromList = false;
  PropertyTable CustomProperties{};  // only the lobby-listed keys
};

struct PlayerState {
  int ActorNumber = 0;
  std::string UserId;
  std::string NickName;
  PropertyTable CustomProperties;
  bool IsLocal = false;
  bool IsMasterClient = false;
};

struct RoomState {
  std::string Name;
  bool IsOpen = true;
  int MaxPlayers = 0;
  int MasterClientId = 0;
  PropertyTable CustomProperties;
  std::vector<std::string> LobbyKeys;
  std::vector<PlayerState> Players;  // in join order
  int PlayerCount() const { return static_cast<int>(Players.size()); }
  const PlayerState* Player(int actor) const;
};

struct RoomOptions {
  PropertyTable CustomRoomProperties;
  std::vector<std::string> CustomRoomPropertiesForLobby;
  int MaxPlayers = 0;
};

enum class ReceiverGroup { Others, All, MasterClient };
enum class EventCaching { DoNotCache, AddToRoomCache };
struct RaiseEventOptions {
  ReceiverGroup Receivers = ReceiverGroup::Others;
  EventCaching CachingOption = EventCaching::DoNotCache;
  uint8_t InterestGroup = 0;
};
enum class RpcTarget { All, Others, MasterClient };

struct EventData {
  uint8_t Code = 0;
  PropertyTable CustomData;
  int Sender = 0;  // the sender's actor number
};

// Callback target. Every operation does nothing unless overridden.
class Callbacks {
 public:
  virtual ~Callbacks() = default;
  virtual void OnConnected() {}
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause) {}
  virtual void OnRegionListReceived() {}
  virtual void OnCustomAuthenticationResponse(const PropertyTable&) {}
  virtual void OnCustomAuthenticationFailed(const std::string&) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}
  virtual void OnLobbyStatisticsUpdate() {}
  virtual void OnFriendListUpdate() {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(int /*returnCode*/, const std::string&) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(int /*returnCode*/, const std::string&) {}
  virtual void OnJoinRandomFailed(int /*returnCode*/, const std::string&) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const PlayerState&) {}
  virtual void OnPlayerLeftRoom(const PlayerState&) {}
  virtual void OnRoomPropertiesUpdate(const PropertyTable& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const PlayerState&, const PropertyTable& /*changed*/) {}
  virtual void OnMasterClientSwitched(const PlayerState&) {}
  virtual void OnEvent(const EventData&) {}
};

class RoomClient {
 public:
  enum class Stage { Disconnected, Connecting, OnMaster, JoiningLobby, InLobby, Joining, InRoom, Leaving };

  explicit RoomClient(ClientSettings settings = {});
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  ClientSettings& settings() { return settings_; }
  Stage stage() const { return stage_; }

  // Connects to the next node of the settings' region (see ClientSettings::nodes); false
  // when the region has no node.
  bool ConnectUsingSettings();
  // The same, with `region` as the region from now on (the topic root follows it).
  bool ConnectToRegion(const std::string& region);
  // The nodes a connect to `region` tries, in order: those of the region, else those
  // without a region; with no node list, the one broker of the settings.
  std::vector<BrokerNode> RegionNodes(const std::string& region) const;
  // Where the running or last attempt went.
  const BrokerNode& CurrentNode() const { return node_; }
  // Leaves everything; OnDisconnected follows when there was a connection or an attempt.
  void Disconnect();
  // On the service: past the keeper's greeting, in the lobby or in a room.
  bool IsConnected() const;
  bool IsConnectedAndReady() const { return IsConnected() && stage_ != Stage::Joining && stage_ != Stage::Leaving; }
  bool InLobby() const { return stage_ == Stage::InLobby; }
  bool InRoom() const { return stage_ == Stage::InRoom; }

  bool JoinLobby();
  const std::vector<RoomInfo>& RoomList() const { return roomList_; }
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  bool JoinRoom(const std::string& name);
  // becomeInactive is accepted for callers' sake: players leave at once.
  bool LeaveRoom(bool becomeInactive = true);

  // The joined room, or none.
  const RoomState* CurrentRoom() const { return InRoom() ? &room_ : nullptr; }
  // The local player; its actor number is 0 outside rooms.
  const PlayerState& LocalPlayer() const { return local_; }
  bool IsMasterClient() const { return InRoom() && room_.MasterClientId == local_.ActorNumber; }
  // Null values remove keys. Kept locally at once; in a room they reach every player.
  bool SetLocalPlayerProperties(const PropertyTable& props);
  void SetNickName(const std::string& nick);
  // In a room only; the change arrives with OnRoomPropertiesUpdate (the keeper takes it
  // from the master client only).
  bool SetRoomProperties(const PropertyTable& props);
  bool SetMasterClient(int actor);
  // The master client grants or ends another player's temporary takeover ("TempTakeover").
  bool GrantTempTakeover(int actor, bool granted);

  // Refused outside a room. Reliable events go with QoS 1 (delivered once, in order).
  bool RaiseEvent(uint8_t code, const PropertyTable& data, const RaiseEventOptions& options, bool reliable);
  void SetInterestGroups(const std::vector<uint8_t>& enable, const std::vector<uint8_t>& disable);

  // Remote calls on fixed view ids. The handler gets the method, its arguments and the
  // sender (none when it cannot be told). All runs the local handler at once.
  using RpcHandler = std::function<void(const std::string& method, const std::vector<Value>& args, const PlayerState* sender)>;
  void RegisterView(int viewId, RpcHandler handler);
  void UnregisterView(int viewId);
  // Calls go in interest group 0 and reliably unless told otherwise; players not in the
  // call's group do not receive it.
  bool Rpc(int viewId, const std::string& method, RpcTarget target, const std::vector<Value>& args, uint8_t group = 0,
           bool reliable = true);

  // Network instantiation by template name on every player (locally at once); the result
  // is the new view id, 0 when refused. Players not in the group do not receive it. A cached
  // instantiation also reaches players who join later, until the object is destroyed or
  // its owner leaves the room.
  using InstantiateHandler = std::function<void(const std::string& templateName, const glm::vec3& position,
                                                const glm::quat& rotation, uint8_t group, int viewId,
                                                const PlayerState* sender)>;
  using DestroyHandler = std::function<void(int viewId, const PlayerState* sender)>;
  void SetInstantiateHandlers(InstantiateHandler onInstantiate, DestroyHandler onDestroy);
  int Instantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation, uint8_t group,
                  EventCaching caching = EventCaching::DoNotCache);
  bool DestroyInstance(int viewId);

  // Several targets; a target removed during a dispatch gets nothing more.
  void AddCallbackTarget(Callbacks* target);
  void RemoveCallbackTarget(Callbacks* target);

  // Takes what arrived and delivers the callbacks.
  void Service();
  // Waiting for the broker or the keeper (a connect, a lobby join, a request)?
  bool HasPendingWork() const;
  bool WaitForTraffic(std::chrono::milliseconds timeout) { return link_.WaitForIncoming(timeout); }
  // Set before connecting: the link is served by `loop` with many others (one thread for
  // all of a process's clients) and raises `signal` with `tag` whenever Service has
  // something to deliver.
  void ShareLoop(std::shared_ptr<MqttConnection::Loop> loop, std::shared_ptr<MqttConnection::Signal> signal, const void* tag) {
    link_.SetLoop(std::move(loop));
    link_.SetSignal(std::move(signal), tag);
  }

 private:
  // The fuzz target (fuzz/fuzz_room_client.cpp) seats the client and feeds it messages as
  // the broker would deliver them.
  friend struct RoomClientFuzz;

  std::string Root() const;
  std::string StatusTopic() const;
  void Handle(const MqttConnection::Incoming& in);
  void HandleAnswer(const nlohmann::json& a);
  void HandleLobby(const std::string& payload);
  void HandleRoomState(const std::string& payload);
  void HandleEvent(const std::string& to, const std::string& payload);
  void DeliverEvent(uint8_t code, const nlohmann::json& data, const PlayerState* sender);
  bool SendRequest(nlohmann::json request);
  bool PublishEvent(uint8_t code, const nlohmann::json& data, const std::string& to, uint8_t group, bool reliable);
  void EnterRoomFailed(int code, const std::string& message);
  void LeftRoomLocally();
  void LostLink(DisconnectCause cause);
  template <class F>
  void Each(F&& f);

  ClientSettings settings_;
  MqttConnection link_;
  BrokerNode node_;
  // Which of the region's nodes the next connect takes; it moves on when a node goes.
  size_t nextNode_ = 0;
  std::string nodesRegion_;
  Stage stage_ = Stage::Disconnected;
  bool greeted_ = false;
  bool warnedNoUser_ = false;
  bool listSeen_ = false;
  std::chrono::steady_clock::time_point deadline_{};
  int lobbyMid_ = -1;
  std::vector<RoomInfo> roomList_;
  // The room being entered and how.
  std::string joining_;
  bool creating_ = false;
  bool fromLobby_ = false;
  int pendingActor_ = 0;
  int requestId_ = 0;
  int awaitedId_ = 0;
  std::string lastRequest_, awaitedRequest_;
  std::vector<std::string> sentWhileDown_;  // sent again when the keeper comes back
  bool keeperDown_ = false;
  std::string conn_;  // this connection's mark in its status topic and its requests
  RoomState room_;
  bool haveRoomState_ = false;
  // A live room state came since the room's topic was subscribed: a stored copy still
  // arriving behind it is older (brokers that read it from a shared store send it late).
  bool liveRoomState_ = false;
  PlayerState local_;
  std::vector<uint8_t> groups_{0};
  std::map<int, RpcHandler> views_;
  InstantiateHandler onInstantiate_;
  DestroyHandler onDestroy_;
  int nextViewSerial_ = 1;
  std::vector<Callbacks*> targets_;
  std::vector<MqttConnection::Incoming> early_;  // events of the room being entered
  uint64_t eventSerial_ = 0;
  std::map<std::string, std::deque<uint64_t>> seenEvents_;  // by sender user and seat
};

}  // namespace engine::rooms
