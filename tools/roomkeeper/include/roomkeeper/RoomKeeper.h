#pragma once
// The room keeper: the authority of the room service on a broker. It owns the lobby list,
// room membership and join order, the room properties (written by the master client only),
// the master election and switch, the room event cache and per-user request rate limits.
// Its state lives in retained messages, so a restarted keeper picks up the rooms where the
// last one left them. Topics and payloads: engine/rooms/Protocol.h.
//
// With Redis settings several keepers share a broker cluster: each room belongs to the
// keeper holding its lease (RoomLeases), one keeper holding the lobby's lease lists every
// room, and a keeper whose owner's lease runs out takes the room from its retained state.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/Protocol.h"
#include "roomkeeper/RoomLeases.h"

namespace roomkeeper {

struct KeeperConfig {
  engine::rooms::BrokerSettings broker;
  std::string app = "panoviewer", version = "3", region = "Eu";
  // Requests per user: a bucket of `burst` refilled at `perSecond`.
  double perSecond = 20, burst = 50;
  // Events (remote calls and instantiations among them) relayed per sender, the same way.
  double eventsPerSecond = 40, eventBurst = 80;
  // Seats found at a start whose connection is gone are kept this long for their user to
  // come back (a broker restart drops every connection at once).
  double restoreGraceSeconds = 20;
  // A connection marked offline leaves its seats after this long (0: at once) unless its
  // user takes them back from a new connection. On the cluster a stopped node's clients are
  // marked offline by the other nodes while they are still on their way to another node.
  double offlineGraceSeconds = 0;
  // Rooms shared with other keepers through these leases; port 0: this keeper owns all.
  RedisSettings redis;
  // MQTT 5 shows a retained message as retained when it is published; brokers that speak
  // only 3.1.1 (the aedes cluster) flag only the stored ones.
  bool mqtt5 = true;
  // The cluster's other nodes. With them the keeper takes each node's events on a link to
  // that node, in one shared subscription of its own, and relays them through the same link:
  // an event goes no further than the node its sender is on before it reaches the keeper.
  std::vector<engine::rooms::BrokerSettings> eventNodes;
};

// Reads {"host","port","username","password","app","version","region","perSecond","burst",
// "eventsPerSecond","eventBurst","restoreGraceSeconds","offlineGraceSeconds","redis":{"host","port","password"},"mqtt5",
// "nodes":[{"host","port"}...]};
// missing keys keep their defaults. An error text on failure.
std::string LoadConfig(const std::string& path, KeeperConfig& out);

class RoomKeeper {
 public:
  explicit RoomKeeper(KeeperConfig config);
  ~RoomKeeper();

  // Connects and restores the retained rooms; false when the broker cannot be reached.
  bool Start();
  // Messages are handled on their links' threads as they come; this waits up to `wait`
  // for the links' other news and runs the timers (leases, offline grace). False once the
  // link is lost.
  bool RunOnce(std::chrono::milliseconds wait);
  // Marks the keeper down and disconnects.
  void Stop();
  bool ready() const { return ready_; }

  struct Player {
    int actor = 0;
    std::string user, nick;
    engine::rooms::PropertyTable props;
    std::string conn;  // the connection that took the seat
  };
  struct Room {
    std::string name;
    bool open = true;
    int maxPlayers = 0;
    int master = 0;
    int nextActor = 1;
    engine::rooms::PropertyTable props;
    std::vector<std::string> lobbyKeys;
    std::vector<Player> players;  // in join order
    std::vector<nlohmann::json> cache;
  };
  // The rooms this keeper owns.
  const std::map<std::string, Room>& rooms() const { return rooms_; }

  // Handles one message as the broker delivered it (each link's step; the fuzz target feeds
  // it directly). Every message is handled on its own: one that cannot be is dropped with a
  // log line.
  void Handle(const engine::rooms::MqttConnection::Incoming& in);

 private:
  void HandleMessage(const engine::rooms::MqttConnection::Incoming& in);
  void HandleRequest(const std::string& user, const std::string& payload);
  void HandleStatus(const std::string& user, const std::string& conn, const std::string& topic, const std::string& payload);
  void RemoveConnection(const std::string& user, const std::string& conn);
  void FinishRestore();
  void RemoveUserEverywhere(const std::string& user, const std::string& exceptRoom = {});
  void RemovePlayer(Room& room, const std::string& user);
  // Shared rooms: the lease keys, what other keepers' rooms look like, taking rooms over.
  bool Shared() const { return leases_ != nullptr; }
  std::string LeaseKey(const std::string& room) const;
  // The names and lease keys of `rooms`, and of the lobby (the empty name) when `lobby`.
  void LeaseKeys(const std::map<std::string, Room>& rooms, bool lobby, std::vector<std::string>& names,
                 std::vector<std::string>& keys) const;
  void OtherRoomState(const std::string& topic, const std::string& payload);
  void TakeOver(const std::string& name);
  void LeaseTick();
  void PublishRoom(const Room& room);
  void DropRoom(const std::string& name);
  void PublishLobby();
  void Answer(const std::string& user, const nlohmann::json& request, int code, const std::string& message, int actor = 0);
  // Whether the room's state stays within the limits; when not, `before` is put back.
  bool WithinLimits(Room& room, Room& before);
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point last;
  };
  static bool TakeToken(std::map<std::string, Bucket>& buckets, const std::string& user, double perSecond, double burst);
  static void DropFull(std::map<std::string, Bucket>& buckets, double perSecond, double burst,
                       std::chrono::steady_clock::time_point now);
  void RelayEvent(const std::string& user, const std::string& roomLevel, const std::string& to, const std::string& payload,
                  int qos);
  // Links to the other nodes (eventNodes): their events come in and go out there.
  struct EventLink {
    int index = 0;
    engine::rooms::BrokerSettings at;
    std::unique_ptr<engine::rooms::MqttConnection> link;
    bool lost = false;
    std::chrono::steady_clock::time_point retryAt;
  };
  std::string EventFilter() const;
  // A message as it arrives on `link`'s own thread; relayed events go out on the same link.
  void HandleOn(engine::rooms::MqttConnection& link, const engine::rooms::MqttConnection::Incoming& in);
  void StartEventLink(EventLink& e);
  void ServiceEventLinks();
  static nlohmann::json RoomJson(const Room& room);
  static bool RoomFromJson(const nlohmann::json& j, Room& out);

  KeeperConfig config_;
  std::string root_;
  std::string syncTopic_, roomPrefix_;  // the topics every message is told apart by
  // The state below: messages are handled on their links' threads, the timers on RunOnce's.
  std::mutex mutex_;
  engine::rooms::MqttConnection link_;
  std::vector<EventLink> eventLinks_;
  std::shared_ptr<engine::rooms::MqttConnection::Signal> signal_;  // any link's arrivals
  engine::rooms::MqttConnection* relayVia_ = &link_;  // the link the event in hand came on
  bool ready_ = false;
  std::string syncToken_;
  std::chrono::steady_clock::time_point syncSince_, nextSync_;  // the restore's sync marker
  std::map<std::string, Room> rooms_;
  std::unique_ptr<RoomLeases> leases_;
  std::map<std::string, Room> others_;  // the latest state of rooms other keepers own
  bool lobbyOwner_ = true;
  std::chrono::steady_clock::time_point nextRenew_, nextTakeover_;
  std::map<std::pair<std::string, std::string>, bool> online_;  // by user and connection
  std::vector<std::pair<std::string, std::string>> early_;  // requests that came during the restore
  struct GraceDrop {
    std::string user, conn;
    std::chrono::steady_clock::time_point at;
  };
  std::vector<GraceDrop> graceDrops_;
  std::map<std::string, Bucket> buckets_, eventBuckets_;
  std::map<std::string, std::chrono::steady_clock::time_point> limitedSenders_;  // when last told
  std::chrono::steady_clock::time_point nextSweep_;
};

}  // namespace roomkeeper
