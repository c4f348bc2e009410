/*
 * Keeps the authoritative state of game rooms on top of an MQTT broker: player requests, statuses
 * and events arrive as messages, and the resulting rooms and lobby list go back out as retained
 * publishes. Start subscribes and sends a sync marker. Until that marker returns or RunOnce gives
 * up on it, incoming room states rebuild memory and requests queue up, then FinishRestore opens
 * for business. Messages run on the links' threads through HandleOn under mutex_, the same lock
 * RunOnce takes for its timed work. With Redis configured, several keepers split the rooms by
 * leases: rooms_ holds this keeper's own and others_ mirrors the rest.
 */
#include "roomkeeper/RoomKeeper.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>

namespace roomkeeper {

using engine::rooms::MqttConnection;
using nlohmann::json;
namespace proto = engine::rooms::protocol;

namespace {
constexpr size_t kMaxLobbyValueBytes = 512;
// A shared room's lease: renewed every second, so a stopped owner's rooms are taken over
// within its length plus one takeover round.
constexpr std::chrono::milliseconds kLease{3000}, kRenewEvery{1000}, kTakeoverEvery{500};
// The sync marker comes back behind the retained states, unless the broker's queue to this
// keeper overflowed and dropped it: sent again each second, and given up on after 5 s (the
// seats whose statuses are still on their way wait out the restore grace).
constexpr std::chrono::milliseconds kSyncAgainEvery{1000}, kSyncWait{5000};

// Flushed per line, because stdout is block-buffered when it goes to a pipe or file and a line
// could otherwise sit there for a long time.
void Say(const std::string& line) {
  std::printf("roomkeeper: %s\n", line.c_str());
  std::fflush(stdout);
}

// A player's own property writes: a temporary takeover is only ever granted.
engine::rooms::PropertyTable OwnWrite(engine::rooms::PropertyTable props) {
  // A null value (monostate) means delete and passes, so a player can give a takeover up. A real
  // value is taken out here, as kGrantTakeover is the request that sets it.
  auto it = props.find(proto::kTempTakeoverKey);
  if (it != props.end() && !std::holds_alternative<std::monostate>(it->second)) props.erase(it);
  return props;
}

// When a grace of `seconds` (none if negative) started now runs out.
std::chrono::steady_clock::time_point After(double seconds) {
  return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(std::max(0.0, seconds)));
}

// Merges changes into the target: a null value deletes its key, others overwrite, and keys not
// mentioned stay. With {a:1, b:2} and the changes {a:null, c:3} the result is {b:2, c:3}.
void Apply(engine::rooms::PropertyTable& target, const engine::rooms::PropertyTable& changes) {
  for (auto& [k, v] : changes) {
    if (std::holds_alternative<std::monostate>(v)) target.erase(k);
    else target[k] = v;
  }
}
}  // namespace

// Returns an empty string on success and the reason otherwise. Fields are written as they are
// read, so after an error `out` may be partly filled.
std::string LoadConfig(const std::string& path, KeeperConfig& out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  // With exceptions switched off, broken JSON yields a discarded value, which is not an object and
  // so ends in the error below.
  json j = json::parse(in, nullptr, false);
  if (!j.is_object()) return "the configuration is not a JSON object";
  // A missing key or one of another type leaves the field as the caller had it; the numeric and
  // boolean settings below follow the same rule.
  auto text = [&](const char* key, std::string& field) {
    if (j.contains(key) && j[key].is_string()) field = j[key].get<std::string>();
  };
  text("host", out.broker.host);
  text("username", out.broker.username);
  text("password", out.broker.password);
  text("app", out.app);
  text("version", out.version);
  text("region", out.region);
  if (j.contains("port") && j["port"].is_number_integer()) out.broker.port = j["port"].get<int>();
  if (j.contains("perSecond") && j["perSecond"].is_number()) out.perSecond = j["perSecond"].get<double>();
  if (j.contains("burst") && j["burst"].is_number()) out.burst = j["burst"].get<double>();
  if (j.contains("eventsPerSecond") && j["eventsPerSecond"].is_number()) out.eventsPerSecond = j["eventsPerSecond"].get<double>();
  if (j.contains("eventBurst") && j["eventBurst"].is_number()) out.eventBurst = j["eventBurst"].get<double>();
  if (j.contains("restoreGraceSeconds") && j["restoreGraceSeconds"].is_number())
    out.restoreGraceSeconds = j["restoreGraceSeconds"].get<double>();
  if (j.contains("offlineGraceSeconds") && j["offlineGraceSeconds"].is_number())
    out.offlineGraceSeconds = j["offlineGraceSeconds"].get<double>();
  if (j.contains("mqtt5") && j["mqtt5"].is_boolean()) out.mqtt5 = j["mqtt5"].get<bool>();
  if (j.contains("nodes")) {
    if (!j["nodes"].is_array()) return "nodes must be a list";
    for (auto& n : j["nodes"]) {
      if (!n.is_object() || !n.contains("port") || !n["port"].is_number_integer()) return "every node needs a port";
      // A node starts as a copy of the main broker's settings and thereby inherits its user name
      // and password. This is why the list is read after the broker fields.
      engine::rooms::BrokerSettings node = out.broker;
      if (n.contains("host") && n["host"].is_string()) node.host = n["host"].get<std::string>();
      node.port = n["port"].get<int>();
      if (node.host.empty() || node.port < 1 || node.port > 65535) return "a node has a bad host or port";
      out.eventNodes.push_back(std::move(node));
    }
  }
  if (j.contains("redis")) {
    const json& r = j["redis"];
    if (!r.is_object() || !r.contains("port") || !r["port"].is_number_integer()) return "redis needs a port";
    if (r.contains("host") && r["host"].is_string()) out.redis.host = r["host"].get<std::string>();
    if (r.contains("password") && r["password"].is_string()) out.redis.password = r["password"].get<std::string>();
    // A port above 0 is what makes Start create the leases and so share the rooms with other
    // keepers.
    out.redis.port = r["port"].get<int>();
  }
  return {};
}

// Members are initialised in their order of declaration, not in the order written here: config_
// must be declared before root_, and root_ before syncTopic_ and roomPrefix_, which are built from
// it.
RoomKeeper::RoomKeeper(KeeperConfig config)
    : config_(std::move(config)),
      root_(proto::Root(config_.app, config_.version, config_.region)),
      syncTopic_(root_ + "/k/sync"),
      roomPrefix_(root_ + "/k/room/") {}

RoomKeeper::~RoomKeeper() { Stop(); }

// Returns true once the main link is up and the subscriptions are requested, not when the rooms
// are restored: that ends later, in FinishRestore. A refused connection or ten seconds without an
// answer gives false.
bool RoomKeeper::Start() {
  // The links' threads hand messages over only once the subscriptions are made.
  std::lock_guard<std::mutex> lock(mutex_);
  std::random_device rd;
  // One random value for this run serves four ends: it marks the sync message, names the lease
  // owner, makes the client ids distinct and names the shared subscription group.
  syncToken_ = std::to_string(rd()) + std::to_string(rd());
  // The broker publishes this "0" itself, retained, if the connection breaks without a normal
  // goodbye, so clients learn that the service is down.
  MqttConnection::Will will{proto::KeeperStatusTopic(root_), "0", 1, true};
  if (config_.redis.port > 0) {
    leases_ = std::make_unique<RoomLeases>(config_.redis, syncToken_, kLease);
    // When sharing, the lobby has to be won by lease, in FinishRestore or LeaseTick, before
    // PublishLobby writes anything.
    lobbyOwner_ = false;
  }
  link_.SetRetainAsPublished(config_.mqtt5);  // a request published retained is refused at once
  if (!config_.eventNodes.empty()) {
    // One signal for the links together, so that RunOnce wakes for news on whichever of them it
    // comes.
    signal_ = std::make_shared<MqttConnection::Signal>();
    link_.SetSignal(signal_);
    for (auto& node : config_.eventNodes) {
      EventLink& e = eventLinks_.emplace_back();
      // Taken after the entry was added, so the numbers start at 1; they end up in the links'
      // client ids.
      e.index = static_cast<int>(eventLinks_.size());
      e.at = node;
      e.link = std::make_unique<MqttConnection>();
    }
  }
  // Set before the link starts, so that no message can arrive without a handler.
  link_.SetMessageHandler([this](const MqttConnection::Incoming& in) { HandleOn(link_, in); });
  link_.Start(config_.broker, "roomkeeper-" + syncToken_, will);
  // Wait for the link, then subscribe: the retained rooms and player states come first,
  // and the sync marker published after the subscriptions comes back behind them.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    link_.WaitForIncoming(std::chrono::milliseconds(50));
    for (auto& in : link_.Poll()) {
      if (in.kind == MqttConnection::Incoming::Kind::Connected) {
        link_.Subscribe(root_ + "/k/room/+", 1);
        link_.Subscribe(root_ + "/p/+/status/+", 1);
        link_.Subscribe(root_ + "/p/+/req", 1);
        link_.Subscribe(EventFilter(), 1);
        link_.Subscribe(root_ + "/k/sync", 1);
        // Another keeper's will says the service is down while this one runs.
        if (Shared()) link_.Subscribe(proto::KeeperStatusTopic(root_), 1);
        // Not retained, or later keepers would be handed this run's marker. A marker of another
        // keeper reaches this subscription too, but fails the token comparison in HandleMessage.
        link_.Publish(root_ + "/k/sync", syncToken_, 1, false);
        // syncSince_ bounds the whole wait and nextSync_ times the repeats. With the marker sent
        // at 0 s, RunOnce repeats it at about 1, 2, 3 and 4 s and starts without it at 5 s.
        syncSince_ = nextSync_ = std::chrono::steady_clock::now();
        nextSync_ += kSyncAgainEvery;
        for (auto& e : eventLinks_) StartEventLink(e);
        return true;
      }
      if (in.kind == MqttConnection::Incoming::Kind::ConnectFailed) {
        Say(std::string("cannot connect to the broker: ") + MqttConnection::ErrorText(in.code));
        return false;
      }
    }
  }
  Say("the broker did not answer");
  return false;
}

// With event links, the main link and the nodes' links subscribe under one MQTT shared group, and
// the broker hands an event to one member of it. Without them a plain subscription does.
std::string RoomKeeper::EventFilter() const {
  // One group per keeper run: every keeper still hears every event once.
  if (eventLinks_.empty()) return root_ + "/p/+/ev/#";
  return "$share/keeper-" + syncToken_ + "/" + root_ + "/p/+/ev/#";
}

// Entry point for messages of the main and event links, on their threads. The lock makes them take
// turns with each other and with RunOnce. relayVia_ names the link that delivered the message, so
// RelayEvent sends the event out over the same node. Handle catches standard exceptions, so the
// reset to link_ is reached after those too.
void RoomKeeper::HandleOn(MqttConnection& link, const MqttConnection::Incoming& in) {
  std::lock_guard<std::mutex> lock(mutex_);
  relayVia_ = &link;
  Handle(in);
  relayVia_ = &link_;
}

// Used for the first start and for each retry. The link gets no will, since the service status
// belongs to the main link alone.
void RoomKeeper::StartEventLink(EventLink& e) {
  e.link->SetRetainAsPublished(config_.mqtt5);
  e.link->SetSignal(signal_);
  // The handler keeps the connection's own address rather than a reference to `e`: the connection
  // sits behind a unique_ptr and does not move if the container of links does.
  MqttConnection* link = e.link.get();
  e.link->SetMessageHandler([this, link](const MqttConnection::Incoming& in) { HandleOn(*link, in); });
  // The index keeps the ids apart, since a broker closes an existing connection when another
  // arrives with the same client id.
  e.link->Start(e.at, "roomkeeper-" + syncToken_ + "-" + std::to_string(e.index), std::nullopt);
}

// Takes in the event links' news and restarts lost ones. Unlike the main link, a lost event link
// does not end RunOnce.
void RoomKeeper::ServiceEventLinks() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& e : eventLinks_) {
    for (auto& in : e.link->Poll()) {
      switch (in.kind) {
        case MqttConnection::Incoming::Kind::Connected:
          // Subscribed on every connect, so a link that was started again after a loss gets its
          // share of the events back.
          e.link->Subscribe(EventFilter(), 1);
          if (e.lost) Say("the link to " + e.at.host + ":" + std::to_string(e.at.port) + " is back");
          e.lost = false;
          break;
        case MqttConnection::Incoming::Kind::ConnectFailed:
        case MqttConnection::Incoming::Kind::Disconnected:
          // Meanwhile that node's events come through another of this keeper's links.
          if (!e.lost) Say("lost the link to " + e.at.host + ":" + std::to_string(e.at.port));
          e.lost = true;
          // Both a refused and a broken connection wait a second before the next try, and the
          // message above is printed once per outage, not once per failed try.
          e.retryAt = now + std::chrono::seconds(1);
          break;
        default:
          break;
      }
    }
    if (e.lost && now >= e.retryAt) {
      // Moved on before the start, so a link that has not answered yet is not started again on the
      // next round of RunOnce.
      e.retryAt = now + std::chrono::seconds(1);
      StartEventLink(e);
    }
  }
}

// One round of the owner's loop: wait, read the links' news, then do what is due by the clock.
// False means the main link is gone and ready_ is off. The order matters: leases and grace
// removals act on rooms_, so they wait for the restore to end.
bool RoomKeeper::RunOnce(std::chrono::milliseconds wait) {
  // Waits before taking the lock; holding it meanwhile would block the message handlers for the
  // whole wait.
  if (signal_) signal_->Wait(wait);
  else link_.WaitForIncoming(wait);
  std::lock_guard<std::mutex> lock(mutex_);
  // Messages were handled as they came; what is queued is the link's own news.
  for (auto& in : link_.Poll()) {
    if (in.kind == MqttConnection::Incoming::Kind::Disconnected || in.kind == MqttConnection::Incoming::Kind::ConnectFailed) {
      Say("lost the broker");
      ready_ = false;
      return false;
    }
  }
  ServiceEventLinks();
  if (!ready_) {
    const auto now = std::chrono::steady_clock::now();
    if (now - syncSince_ >= kSyncWait) {
      Say("the broker's retained state did not end within " + std::to_string(kSyncWait.count() / 1000) +
          " s: starting with what came");
      // Sets ready_, so the lease and grace steps further down already run in this same round.
      FinishRestore();
    } else if (now >= nextSync_) {
      nextSync_ = now + kSyncAgainEvery;
      link_.Publish(syncTopic_, syncToken_, 1, false);
    }
  }
  if (ready_ && Shared()) LeaseTick();
  if (const auto now = std::chrono::steady_clock::now(); now >= nextSweep_) {
    // A bucket refilled to its burst is as a new one: idle users cost nothing.
    nextSweep_ = now + std::chrono::seconds(10);
    DropFull(buckets_, config_.perSecond, config_.burst, now);
    DropFull(eventBuckets_, config_.eventsPerSecond, config_.eventBurst, now);
    // An entry a second old no longer holds back a notice in RelayEvent, so dropping it changes
    // nothing.
    std::erase_if(limitedSenders_, [&](const auto& e) { return now - e.second >= std::chrono::seconds(1); });
  }
  if (ready_ && !graceDrops_.empty()) {
    const auto now = std::chrono::steady_clock::now();
    // Due entries are first moved out of the list and then acted on, so the removals do not run
    // while the list is being walked.
    std::vector<GraceDrop> due;
    for (auto it = graceDrops_.begin(); it != graceDrops_.end();)
      if (it->at <= now) {
        due.push_back(std::move(*it));
        it = graceDrops_.erase(it);
      } else {
        ++it;
      }
    // A seat its user took back from a new connection is no longer the old connection's.
    for (auto& d : due)
      if (!online_.count({d.user, d.conn})) RemoveConnection(d.user, d.conn);
  }
  return true;
}

// Returns at once if the main link is not running, which makes the destructor's call after an
// explicit Stop do nothing.
void RoomKeeper::Stop() {
  if (!link_.running()) return;
  // Sent by hand, because an MQTT broker discards the will when a client disconnects normally.
  link_.Publish(proto::KeeperStatusTopic(root_), "0", 1, true);
  link_.Stop();
  for (auto& e : eventLinks_) e.link->Stop();
  ready_ = false;
  // The leases go last, after the links were stopped: while this keeper can still publish a room,
  // no other should be able to take it.
  if (Shared()) {
    // Handed on at once rather than when the leases run out.
    for (auto& [name, room] : rooms_) leases_->Release(LeaseKey(name));
    if (lobbyOwner_) leases_->Release(LeaseKey({}));
  }
}

// The empty name stands for the lobby. The root is part of the key, so keepers of another app,
// version or region on the same Redis do not compete for these leases.
std::string RoomKeeper::LeaseKey(const std::string& room) const {
  return room.empty() ? root_ + "/lease/lobby" : root_ + "/lease/room/" + proto::EncodeLevel(room);
}

// Maintains others_ from the retained room states. During a shared restore all the rooms pass
// through here, and FinishRestore then moves those whose lease it gets to rooms_. An empty payload
// means the room was dropped by its owner.
void RoomKeeper::OtherRoomState(const std::string& topic, const std::string& payload) {
  if (payload.empty()) {
    auto name = proto::DecodeLevel(topic.substr(proto::RoomTopic(root_, "").size()));
    if (name && others_.erase(*name) && ready_) PublishLobby();
    return;
  }
  Room room;
  auto j = proto::ParseMessage(payload, proto::kMaxPacketBytes);
  // A room in rooms_ is not overwritten from the broker: for those, memory is ahead of what was
  // published.
  if (!j || !RoomFromJson(*j, room) || rooms_.count(room.name)) return;
  // Remembers who was seated before, so that only newcomers are acted on. If the old state had
  // users A and B and the new one A, B and C, then C alone leaves this keeper's rooms; A and B,
  // merely republished, do not.
  std::set<std::string> before;
  if (auto it = others_.find(room.name); it != others_.end())
    for (auto& p : it->second.players) before.insert(p.user);
  // Copied, because the room is moved into others_ before the name is used for the last time.
  const std::string name = room.name;
  std::vector<std::string> arrived;
  for (auto& p : room.players)
    if (!before.count(p.user)) arrived.push_back(p.user);
  others_[name] = std::move(room);
  if (!ready_) return;
  // A player seated by another keeper leaves the rooms of this one, as on a join here.
  for (auto& user : arrived) RemoveUserEverywhere(user, name);
  PublishLobby();
}

// Moves a room from others_ to rooms_. The caller must hold its lease already. An unknown name is
// not an error: HandleRequest calls this for rooms that are yet to be created.
void RoomKeeper::TakeOver(const std::string& name) {
  auto it = others_.find(name);
  if (it == others_.end()) return;
  Room room = std::move(it->second);
  others_.erase(it);
  // As at a start: seats whose connection is gone wait for their user within the grace.
  const auto at = After(config_.restoreGraceSeconds);
  for (auto& p : room.players)
    if (!online_.count({p.user, p.conn})) graceDrops_.push_back({p.user, p.conn, at});
  rooms_[name] = std::move(room);
  Say("took over a room from a stopped keeper");
}

// Appends two parallel lists: names[i] belongs to keys[i], and the results of Renew and Acquire
// are read by the same index. Both lists must come in empty.
void RoomKeeper::LeaseKeys(const std::map<std::string, Room>& rooms, bool lobby, std::vector<std::string>& names,
                           std::vector<std::string>& keys) const {
  for (auto& [name, room] : rooms) {
    names.push_back(name);
    keys.push_back(LeaseKey(name));
  }
  // The lobby's lease goes under the empty name.
  if (lobby) {
    names.emplace_back();
    keys.push_back(LeaseKey({}));
  }
}

// Runs two clocks: one extends the leases held, the other tries for those not held. An owner that
// stops right after a renewal at 0 s loses its lease at 3 s, and another keeper's round takes the
// room by about 3.5 s.
void RoomKeeper::LeaseTick() {
  const auto now = std::chrono::steady_clock::now();
  if (now >= nextRenew_) {
    nextRenew_ = now + kRenewEvery;
    std::vector<std::string> names, keys;
    LeaseKeys(rooms_, lobbyOwner_, names, keys);
    auto held = leases_->Renew(keys);
    for (size_t i = 0; i < names.size(); ++i) {
      if (held[i]) continue;
      // Without the lease PublishLobby falls silent, and the next takeover round asks for the
      // lobby again.
      if (names[i].empty()) {
        lobbyOwner_ = false;
        Say("lost the lobby's lease");
        continue;
      }
      // Another keeper may own it by now: it is theirs to publish.
      others_[names[i]] = std::move(rooms_[names[i]]);
      // With its state kept in others_, the room is still listed in the lobby and can be won back
      // by a later takeover round.
      rooms_.erase(names[i]);
      Say("lost the lease of a room");
    }
  }
  if (now >= nextTakeover_) {
    nextTakeover_ = now + kTakeoverEvery;
    std::vector<std::string> names, keys;
    // Asks for the lease of each foreign room every round; those still renewed by their owner are
    // refused.
    LeaseKeys(others_, !lobbyOwner_, names, keys);
    auto got = leases_->Acquire(keys);
    for (size_t i = 0; i < names.size(); ++i) {
      if (!got[i]) continue;
      if (!names[i].empty()) {
        TakeOver(names[i]);
        continue;
      }
      lobbyOwner_ = true;
      Say("holds the lobby");
      // The new holder writes the list afresh, then sets the status back to "1", since the former
      // holder's will or its Stop may have left a "0".
      PublishLobby();
      link_.Publish(proto::KeeperStatusTopic(root_), "1", 1, true);
    }
  }
}

// Runs on a link's thread, where an exception let through would end the whole process. What the
// handler did before it threw stays done.
void RoomKeeper::Handle(const MqttConnection::Incoming& in) {
  if (in.kind != MqttConnection::Incoming::Kind::Message) return;
  try {
    HandleMessage(in);
  } catch (const std::exception& e) {
    Say(std::string("dropped a message that could not be handled: ") + e.what());
  }
}

// Sorts a message by its topic. The sync marker, the service status and the room states are dealt
// with first; what remains must be a player topic, told apart by the levels after the user, or it
// is ignored.
void RoomKeeper::HandleMessage(const MqttConnection::Incoming& in) {
  const std::string& t = in.topic;
  if (t == syncTopic_) {
    // The marker is repeated each second, so late copies may arrive after the restore; ready_
    // makes them harmless.
    if (!ready_ && in.payload == syncToken_) FinishRestore();
    return;
  }
  if (Shared() && t == proto::KeeperStatusTopic(root_)) {
    // Publishing "1" comes back to this same subscription, but only a "0" is answered, so there is
    // no loop.
    if (ready_ && lobbyOwner_ && in.payload == "0") link_.Publish(t, "1", 1, true);
    return;
  }
  const std::string& roomPrefix = roomPrefix_;
  if (Shared() && t.compare(0, roomPrefix.size(), roomPrefix) == 0) {
    // Other keepers' rooms, and this keeper's own publications coming back.
    auto name = proto::DecodeLevel(t.substr(roomPrefix.size()));
    // Before the restore ends, every shared room is filed as another keeper's. Afterwards the
    // echoes of this keeper's own rooms are skipped here.
    if (!ready_ || !name || !rooms_.count(*name)) OtherRoomState(t, in.payload);
    return;
  }
  if (t.compare(0, roomPrefix.size(), roomPrefix) == 0) {
    // Only the retained state matters, and only before the restore ends; afterwards these
    // are the keeper's own publications.
    if (ready_ || in.payload.empty()) return;
    Room room;
    auto j = proto::ParseMessage(in.payload, proto::kMaxPacketBytes);
    if (j && RoomFromJson(*j, room)) rooms_[room.name] = std::move(room);
    return;
  }
  auto player = proto::ParsePlayerTopic(root_, t);
  if (!player) return;
  if (player->rest.size() == 3 && player->rest[0] == "ev") {
    // Retained events are left out: the broker hands them over on subscribing, long after the
    // moment they belonged to. Events that come before the restore ends are dropped, not queued as
    // requests are, since their room may not be known yet.
    if (ready_ && !in.retain) RelayEvent(player->user, player->rest[1], player->rest[2], in.payload, in.qos);
    return;
  }
  if (player->rest.size() == 2 && player->rest[0] == "status") {
    if (proto::ValidConnection(player->rest[1])) HandleStatus(player->user, player->rest[1], t, in.payload);
    return;
  }
  if (player->rest.size() == 1 && player->rest[0] == "req") {
    if (in.payload.empty()) return;  // a cleared retained request
    if (in.retain) {
      // Kept by the broker, it would be replayed at every keeper start: dropped, and cleared.
      Say("ignored a retained request");
      // The empty retained publish comes back here as well and is stopped by the empty-payload
      // check above.
      link_.Publish(t, "", 1, true);
      if (ready_) Answer(player->user, json::object(), proto::kInvalidRequest, "retained requests are ignored");
      return;
    }
    // The rooms are still incomplete, so an answer now could wrongly deny that a room exists.
    // FinishRestore works the queue off in order of arrival.
    if (!ready_) early_.emplace_back(player->user, in.payload);
    else HandleRequest(player->user, in.payload);
  }
}

// Tracks live connections in online_, keyed by user and connection, as one user may have several.
// A payload other than "1" counts as offline. Before the restore ends only online_ is updated:
// FinishRestore compares the seats with it afterwards.
void RoomKeeper::HandleStatus(const std::string& user, const std::string& conn, const std::string& topic,
                              const std::string& payload) {
  if (payload.empty()) return;  // a cleared status
  bool online = payload == "1";
  if (online) {
    // A pending grace entry is not cancelled here; RunOnce looks into online_ when the entry falls
    // due and then leaves the seat alone.
    online_[{user, conn}] = true;
    return;
  }
  online_.erase({user, conn});
  // An offline mark has done its work once read: cleared, statuses do not pile up.
  link_.Publish(topic, "", 1, true);
  if (!ready_) return;
  if (config_.offlineGraceSeconds > 0)
    graceDrops_.push_back({user, conn, After(config_.offlineGraceSeconds)});
  else
    RemoveConnection(user, conn);
}

// Both user and connection must match, so a seat that a rejoin has moved to a newer connection is
// kept when the old one's removal falls due.
void RoomKeeper::RemoveConnection(const std::string& user, const std::string& conn) {
  std::vector<std::string> names;
  for (auto& [name, room] : rooms_)
    for (auto& p : room.players)
      if (p.user == user && p.conn == conn) names.push_back(name);
  // Done after the walk, since RemovePlayer can erase the room from rooms_ and break the
  // iteration.
  for (auto& name : names) RemovePlayer(rooms_[name], user);
}

// Ends the restore, by marker or by timeout: claims the shared rooms that are free, puts seats
// without a live connection on grace, publishes what this keeper owns and then works off the
// queued requests.
void RoomKeeper::FinishRestore() {
  if (Shared()) {
    // The retained rooms whose lease is free are this keeper's; the rest stay their owners'.
    std::vector<std::string> names, keys;
    for (auto& [name, room] : others_) {
      names.push_back(name);
      keys.push_back(LeaseKey(name));
    }
    names.emplace_back();
    keys.push_back(LeaseKey({}));
    auto got = leases_->Acquire(keys);
    // Stops before the last entry, which is the lobby's. With two rooms there are three names:
    // indices 0 and 1 are rooms, and got[2] decides lobbyOwner_.
    for (size_t i = 0; i + 1 < names.size(); ++i)
      if (got[i]) {
        rooms_[names[i]] = std::move(others_[names[i]]);
        others_.erase(names[i]);
      }
    lobbyOwner_ = got.back();
    // The leases were taken just now, so the first renewal can wait its full second.
    nextRenew_ = std::chrono::steady_clock::now() + kRenewEvery;
  }
  // Players whose connection went away while no keeper ran leave their rooms unless their
  // user comes back (with a new connection, to the same seat) within the grace.
  const auto at = After(config_.restoreGraceSeconds);
  for (auto& [name, room] : rooms_)
    for (auto& p : room.players)
      if (!online_.count({p.user, p.conn})) graceDrops_.push_back({p.user, p.conn, at});
  // From here on room states from the broker no longer change rooms_, and requests are handled
  // directly.
  ready_ = true;
  // Once after every (re)connect: the broker's access rule learns a room's seats from these
  // publishes, and a restarted broker reloads its retained states without showing them to it.
  for (auto& [name, room] : rooms_) PublishRoom(room);
  PublishLobby();
  // Announced after the rooms and the lobby, so a client that sees "1" finds their states already
  // published.
  link_.Publish(proto::KeeperStatusTopic(root_), "1", 1, true);
  Say("up with " + std::to_string(rooms_.size()) + " rooms" +
      (Shared() ? std::string(lobbyOwner_ ? ", holding the lobby" : "") + ", " + std::to_string(others_.size()) +
                      " rooms of other keepers"
                : std::string()));
  auto early = std::move(early_);
  // A moved-from container has unspecified content, hence the explicit clear.
  early_.clear();
  for (auto& [user, payload] : early) HandleRequest(user, payload);
}

// Works out what each bucket would hold by now, without changing it. With a rate of 2, a burst of
// 5 and 3 tokens left, the entry goes after one second, as 3 + 2 reaches 5. TakeToken would start
// it anew with the same 5.
void RoomKeeper::DropFull(std::map<std::string, Bucket>& buckets, double perSecond, double burst,
                          std::chrono::steady_clock::time_point now) {
  std::erase_if(buckets, [&](const auto& e) {
    return e.second.tokens + std::chrono::duration<double>(now - e.second.last).count() * perSecond >= burst;
  });
}

bool RoomKeeper::TakeToken(std::map<std::string, Bucket>& buckets, const std::string& user, double perSecond, double burst) {
  auto now = std::chrono::steady_clock::now();
  auto [it, fresh] = buckets.try_emplace(user, Bucket{burst, now});
  auto& b = it->second;
  if (!fresh) {
    double dt = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst, b.tokens + dt * perSecond);
    // Moved on even when the call is then refused: the time up to now is already counted in tokens
    // and must not be counted twice.
    b.last = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

// Passes a player's event on to the room after checking seat, rate, receiver, size and content, in
// that order. The user comes from the topic and the actor from the seat, so the payload is checked
// against them rather than believed.
void RoomKeeper::RelayEvent(const std::string& user, const std::string& roomLevel, const std::string& to,
                            const std::string& payload, int qos) {
  const auto refuse = [&](int code, const char* message) { Answer(user, json{{"op", "event"}}, code, message); };
  auto name = proto::DecodeLevel(roomLevel);
  // A room level that does not decode is treated like a room that does not exist.
  auto it = name ? rooms_.find(*name) : rooms_.end();
  // Another keeper's room is its to relay; an unknown one is refused by the lobby's holder.
  if (Shared() && it == rooms_.end() && ((name && others_.count(*name)) || !lobbyOwner_)) return;
  const Player* sender = nullptr;
  if (it != rooms_.end())
    for (auto& p : it->second.players)
      if (p.user == user) sender = &p;
  if (!sender) {
    refuse(proto::kNotInRoom, "only seated players speak in a room");
    return;
  }
  // Comes after the seat check, so buckets are made for seated players and not for whoever
  // publishes here.
  if (!TakeToken(eventBuckets_, user, config_.eventsPerSecond, config_.eventBurst)) {
    // Said and answered at most once a second per sender, not once per dropped event.
    const auto now = std::chrono::steady_clock::now();
    auto [last, fresh] = limitedSenders_.try_emplace(user, now);
    if (fresh || now - last->second >= std::chrono::seconds(1)) {
      last->second = now;
      Say("limiting the events of a player over its rate");
      refuse(proto::kRateLimited, "too many events");
    }
    return;
  }
  // The target is "all" or an actor number in plain decimal, compared as text: "3" reaches actor
  // 3, while "03" reaches nobody. No answer is sent, as the sender could not have known.
  if (to != "all" && !std::any_of(it->second.players.begin(), it->second.players.end(),
                                  [&](const Player& p) { return std::to_string(p.actor) == to; }))
    return;  // the receiver left meanwhile
  if (payload.size() > proto::kMaxMessageBytes) {
    Say("dropped an event over the size limit");
    refuse(proto::kTooLarge, "event too large");
    return;
  }
  proto::EventMessage event;
  switch (proto::ReadPlayerEvent(payload, sender->actor, &event)) {
    case proto::EventReading::Malformed:
      Say("dropped a malformed event");
      refuse(proto::kInvalidRequest, "malformed event");
      return;
    case proto::EventReading::NotItsSeat:
      Say("dropped an event sent in another player's name");
      refuse(proto::kOperationNotAllowed, "not the sender's seat");
      return;
    case proto::EventReading::NamesAUser:
      Say("dropped an event naming a user");
      refuse(proto::kOperationNotAllowed, "the sender's user is the relay's to write");
      return;
    default:
      break;
  }
  // Goes out on the link the event came in on and is not retained. The sender's user is added
  // here, which is why a payload that names one itself was refused above.
  relayVia_->Publish(proto::RelayedEventTopic(root_, *name, to), proto::RelayedEventText(payload, user), qos > 0 ? 1 : 0, false);
  // A destroyed object is no longer made for players who join later.
  if (event.code == proto::kDestroyEventCode) {
    const int actor = sender->actor, view = *proto::IntField(event.data, "v");
    auto& cache = it->second.cache;
    // Matches the cached instantiate events of this sender for the same view; another player's
    // object with an equal view number stays cached.
    auto made = [&](const json& c) {
      return proto::IntField(c, "a") == actor && proto::IntField(c, "c") == proto::kInstantiateEventCode &&
             c.contains("d") && proto::IntField(c["d"], "v") == view;
    };
    if (std::any_of(cache.begin(), cache.end(), made)) {
      cache.erase(std::remove_if(cache.begin(), cache.end(), made), cache.end());
      PublishRoom(it->second);
    }
  }
}

// Builds the reply from what the request holds: op and id are echoed for the client to match, with
// "" and 0 where they are absent. The room is echoed if its name is valid, and actor 0 means that
// there is no seat to report.
void RoomKeeper::Answer(const std::string& user, const json& request, int code, const std::string& message, int actor) {
  json a{{"op", proto::TextField(request, "op").value_or("")}, {"id", proto::IntField(request, "id").value_or(0)}, {"code", code}};
  if (!message.empty()) a["msg"] = message;
  if (auto room = proto::TextField(request, "room"); room && proto::ValidRoomName(*room)) a["room"] = *room;
  if (actor) a["actor"] = actor;
  // To the connection that asked: another connection of the same user has requests of its own.
  auto conn = proto::TextField(request, "conn");
  link_.Publish(conn && proto::ValidConnection(*conn) ? proto::AnswerTopic(root_, user, *conn) : proto::AnswerTopic(root_, user),
                proto::Dump(a), 1, false);
}

// Checks a changed room by the size of its JSON text and, if it is too large, puts `before` back.
// The caller must copy the room before changing it. After a false result `before` is used up, and
// references to the room's players, properties or cache are no longer valid.
bool RoomKeeper::WithinLimits(Room& room, Room& before) {
  bool ok = proto::Dump(proto::ToJson(room.props)).size() <= proto::kMaxPropsBytes;
  for (auto& p : room.players) ok = ok && proto::Dump(proto::ToJson(p.props)).size() <= proto::kMaxPropsBytes;
  // Counts the complete state as PublishRoom sends it, cache included, so parts that fit on their
  // own can still be too large together.
  ok = ok && proto::Dump(RoomJson(room)).size() <= proto::kMaxRoomStateBytes;
  if (!ok) room = std::move(before);
  return ok;
}

// Runs one player request and answers it. Ownership is settled first, so that keepers sharing the
// broker do not all reply; then come form, rate, connection, operation and room name, and then the
// operation itself. Changes are made in memory, checked by WithinLimits and only then published.
void RoomKeeper::HandleRequest(const std::string& user, const std::string& payload) {
  auto parsed = proto::ParseMessage(payload);
  if (Shared()) {
    // The keeper owning the room answers; a request naming no valid room, the lobby's
    // holder. A room nobody owns yet is the first taker's (its creation, or the answer that
    // it does not exist).
    auto room = parsed && parsed->is_object() ? proto::TextField(*parsed, "room") : std::nullopt;
    if (!room || !proto::ValidRoomName(*room)) {
      if (!lobbyOwner_) return;
    } else if (!rooms_.count(*room)) {
      // Without the lease this keeper stays silent, as the owner has received the same request and
      // answers it.
      if (!leases_->AcquireOne(LeaseKey(*room))) return;
      TakeOver(*room);
    }
  }
  if (!parsed || !parsed->is_object()) {
    Say(payload.size() > proto::kMaxMessageBytes ? "dropped a request over the size limit" : "dropped a malformed request");
    Answer(user, json::object(), payload.size() > proto::kMaxMessageBytes ? proto::kTooLarge : proto::kInvalidRequest,
           "malformed request");
    return;
  }
  json& r = *parsed;
  // Placed after parsing, so the refusal can carry the request's id and go to the connection that
  // asked.
  if (!TakeToken(buckets_, user, config_.perSecond, config_.burst)) {
    Answer(user, r, proto::kRateLimited, "too many requests");
    return;
  }
  // Its connection's will removes the seat it takes: a seat of no connection would stay.
  const std::string conn = proto::TextField(r, "conn").value_or("");
  if (!proto::ValidConnection(conn)) {
    Answer(user, r, proto::kInvalidRequest, "no valid connection");
    return;
  }
  const auto op = proto::TextField(r, "op");
  if (!op) {
    Answer(user, r, proto::kInvalidRequest, "no operation");
    return;
  }
  const std::string name = proto::TextField(r, "room").value_or("");
  if (!proto::ValidRoomName(name)) {
    Answer(user, r, proto::kInvalidRequest, "invalid room name");
    return;
  }
  // Logs and answers. Ordinary outcomes such as a full or missing room call Answer directly and
  // leave no line in the log.
  auto refuse = [&](int code, const std::string& why) {
    Say("refused " + *op + ": " + why);
    Answer(user, r, code, why);
  };
  // A property table of the request: absent is empty; another type, or too big, refused.
  auto table = [&](const char* key, engine::rooms::PropertyTable& out) {
    out.clear();
    if (!r.contains(key)) return true;
    if (!r[key].is_object()) {
      refuse(proto::kInvalidRequest, std::string(key) + " is not a table");
      return false;
    }
    if (proto::Dump(r[key]).size() > proto::kMaxPropsBytes) {
      refuse(proto::kTooLarge, std::string(key) + " too large");
      return false;
    }
    out = proto::TableFromJson(r[key]);
    return true;
  };
  // Room properties the sessions read with a type: another type would fail every lookup.
  auto roomTable = [&](engine::rooms::PropertyTable& out) {
    if (!table("props", out)) return false;
    for (auto& [k, v] : out)
      if (!proto::RoomPropertyOfItsType(k, v)) {
        refuse(proto::kInvalidRequest, "room property " + k + " has the wrong type");
        return false;
      }
    return true;
  };
  auto nick = [&] { return proto::CutUtf8(proto::TextField(r, "nick").value_or(""), proto::kMaxNickBytes); };
  auto it = rooms_.find(name);
  // The pointer leads into room.players and is valid only until a player is added or removed.
  auto self = [&](Room& room) -> Player* {
    for (auto& p : room.players)
      if (p.user == user) return &p;
    return nullptr;
  };

  if (*op == proto::kCreate) {
    if (it != rooms_.end()) {
      Answer(user, r, proto::kGameIdAlreadyExists, "A game with the specified id already exist.");
      return;
    }
    Room room;
    room.name = name;
    engine::rooms::PropertyTable props, playerProps;
    if (!roomTable(props) || !table("playerProps", playerProps)) return;
    Apply(room.props, props);
    if (r.contains("lobbyKeys") && r["lobbyKeys"].is_array())
      for (auto& k : r["lobbyKeys"]) {
        if (!k.is_string()) continue;
        auto key = k.get<std::string>();
        // Keys off the list are skipped without an error and repeats are dropped, so the lobby
        // cannot be made to show arbitrary properties.
        const auto& allowed = proto::LobbyListableKeys();
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end() &&
            std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) == room.lobbyKeys.end())
          room.lobbyKeys.push_back(key);
      }
    // 0 means no limit, as the join check reads it. A request for 300 becomes 255, and -5 becomes
    // 0.
    if (auto max = proto::IntField(r, "max")) room.maxPlayers = std::clamp(*max, 0, 255);
    // The creator takes the current actor number and leaves the next one in nextActor for the
    // player who joins after.
    Player p{room.nextActor++, user, nick(), {}, conn};
    Apply(p.props, OwnWrite(playerProps));
    room.master = p.actor;
    room.players.push_back(std::move(p));
    // There is no earlier state to go back to; on failure the new room is simply discarded, as it
    // is not in rooms_ yet.
    Room empty;
    if (!WithinLimits(room, empty)) {
      refuse(proto::kTooLarge, "room too large");
      return;
    }
    // Done after the checks, so a refused creation does not cost the player the seat held
    // elsewhere, and before the new room is stored, so that it is not swept up itself.
    RemoveUserEverywhere(user);
    auto& stored = rooms_[name] = std::move(room);
    PublishRoom(stored);
    PublishLobby();
    Answer(user, r, proto::kOk, "", stored.master);
    return;
  }
  if (*op == proto::kJoin) {
    if (it == rooms_.end()) {
      Answer(user, r, proto::kGameDoesNotExist, "Game does not exist");
      return;
    }
    Room& room = it->second;
    // Comes before the open and full checks: a member must get back in even if the room has since
    // been closed or filled.
    if (Player* p = self(room)) {
      // Already a member (a second join after a lost answer, or from a new connection):
      // same seat, now held by this connection.
      p->conn = conn;
      // The properties and nick in the request are not applied on a rejoin. The room is published
      // because the seat's connection is part of its state.
      Answer(user, r, proto::kOk, "", p->actor);
      PublishRoom(room);
      return;
    }
    if (!room.open) {
      Answer(user, r, proto::kGameClosed, "Game closed");
      return;
    }
    // Counts the seats held, including those waiting out a grace. With a maximum of 4, the fourth
    // player gets in and the fifth is refused.
    if (room.maxPlayers > 0 && static_cast<int>(room.players.size()) >= room.maxPlayers) {
      Answer(user, r, proto::kGameFull, "Game full");
      return;
    }
    engine::rooms::PropertyTable playerProps;
    if (!table("playerProps", playerProps)) return;
    // Copied before nextActor is raised, so a refused join also gives the actor number back.
    Room before = room;
    Player p{room.nextActor++, user, nick(), {}, conn};
    Apply(p.props, OwnWrite(playerProps));
    int actor = p.actor;
    room.players.push_back(std::move(p));
    // Covers a room restored without a master, for which RoomFromJson puts 0.
    if (room.master == 0) room.master = actor;
    if (!WithinLimits(room, before)) {
      refuse(proto::kTooLarge, "room too large");
      return;
    }
    // `room` stays valid although other rooms may be erased here: a std::map does not move its
    // remaining entries, and this room is left out by name.
    RemoveUserEverywhere(user, name);
    PublishRoom(room);
    PublishLobby();
    Answer(user, r, proto::kOk, "", actor);
    return;
  }
  static const std::vector<std::string> inRoomOps{proto::kLeave,     proto::kSetRoomProps,  proto::kSetPlayerProps,
                                                  proto::kSetMaster, proto::kGrantTakeover, proto::kCacheEvent};
  // Checked before membership, so an unknown operation is reported as such and not as a missing
  // seat.
  if (std::find(inRoomOps.begin(), inRoomOps.end(), *op) == inRoomOps.end()) {
    refuse(proto::kInvalidRequest, "unknown operation");
    return;
  }
  if (it == rooms_.end() || !self(it->second)) {
    Answer(user, r, proto::kNotInRoom, "not in that room");
    return;
  }
  Room& room = it->second;
  // Leads into room.players, so it must not be used after RemovePlayer or after WithinLimits has
  // put the old state back.
  Player& me = *self(room);
  if (*op == proto::kLeave) {
    RemovePlayer(room, user);  // may drop the room
    Answer(user, r, proto::kOk, "");
    return;
  }
  // The copy WithinLimits falls back on; the operations below change the room in place.
  Room before = room;
  if (*op == proto::kSetRoomProps) {
    if (room.master != me.actor) {
      refuse(proto::kOperationNotAllowed, "only the master client writes room properties");
      return;
    }
    engine::rooms::PropertyTable props;
    if (!roomTable(props)) return;
    Apply(room.props, props);
    if (!WithinLimits(room, before)) return refuse(proto::kTooLarge, "room properties too large");
    PublishRoom(room);
    PublishLobby();
  } else if (*op == proto::kSetPlayerProps) {
    engine::rooms::PropertyTable props;
    if (!table("props", props)) return;
    Apply(me.props, OwnWrite(props));
    // Without a nick in the request the old one stays; calling nick() regardless would blank it.
    if (r.contains("nick") && r["nick"].is_string()) me.nick = nick();
    if (!WithinLimits(room, before)) return refuse(proto::kTooLarge, "player properties too large");
    PublishRoom(room);
  } else if (*op == proto::kSetMaster) {
    auto target = proto::IntField(r, "actor");
    if (!target) return refuse(proto::kInvalidRequest, "actor is not a number");
    bool exists = std::any_of(room.players.begin(), room.players.end(), [&](const Player& p) { return p.actor == *target; });
    if (room.master != me.actor) return refuse(proto::kOperationNotAllowed, "only the master client hands the role on");
    if (!exists) return refuse(proto::kInvalidRequest, "no such player");
    // Just the number changes hands; the seats keep their order, which decides who follows if this
    // master leaves.
    room.master = *target;
    PublishRoom(room);
  } else if (*op == proto::kGrantTakeover) {
    auto target = proto::IntField(r, "actor");
    auto on = proto::BoolField(r, "on");
    if (!target || !on) return refuse(proto::kInvalidRequest, "actor or on has the wrong type");
    auto p = std::find_if(room.players.begin(), room.players.end(), [&](const Player& x) { return x.actor == *target; });
    if (room.master != me.actor) return refuse(proto::kOperationNotAllowed, "only the master client grants a takeover");
    if (p == room.players.end() || *target == me.actor) return refuse(proto::kInvalidRequest, "no such other player");
    // Written straight into the other player's properties, past OwnWrite, which would strip it.
    // The master cannot name itself as the target.
    if (*on) p->props[proto::kTempTakeoverKey] = int32_t{1};
    else p->props.erase(proto::kTempTakeoverKey);
    PublishRoom(room);
  } else if (*op == proto::kCacheEvent) {
    // The actor is taken from the seat and not from the request, so nobody can cache an event in
    // another player's name. A missing code or data becomes null and is left for ReadEvent to
    // judge; a missing "g" becomes 0.
    json cached{{"a", me.actor}, {"c", r.contains("c") ? r["c"] : json(nullptr)},
                {"d", r.contains("d") ? r["d"] : json(nullptr)}, {"g", r.contains("g") ? r["g"] : json(0)}};
    if (!proto::ReadEvent(cached)) return refuse(proto::kInvalidRequest, "malformed cached event");
    if (proto::Dump(cached).size() > proto::kMaxCachedEventBytes) return refuse(proto::kTooLarge, "cached event too large");
    room.cache.push_back(std::move(cached));
    // New events go to the back, so the one dropped is the oldest. If the size check below fails,
    // the restored copy brings it back.
    if (room.cache.size() > proto::kMaxCachedEvents) room.cache.erase(room.cache.begin());
    if (!WithinLimits(room, before)) return refuse(proto::kTooLarge, "room cache too large");
    PublishRoom(room);
  }
}

// Keeps a user to one room: called when a seat is taken elsewhere, with the room just joined as
// the exception. Names are collected first, because removing the last player erases the room.
void RoomKeeper::RemoveUserEverywhere(const std::string& user, const std::string& exceptRoom) {
  std::vector<std::string> names;
  for (auto& [name, room] : rooms_)
    if (name != exceptRoom)
      for (auto& p : room.players)
        if (p.user == user) names.push_back(name);
  for (auto& name : names) RemovePlayer(rooms_[name], user);
}

// Takes a user's seat away and repairs the room around it. When the last player goes the room
// itself is destroyed, so callers must not touch their reference afterwards.
void RoomKeeper::RemovePlayer(Room& room, const std::string& user) {
  auto before = room.players.size();
  int leaving = 0;
  room.players.erase(std::remove_if(room.players.begin(), room.players.end(),
                                    [&](const Player& p) {
                                      if (p.user == user) leaving = p.actor;
                                      return p.user == user;
                                    }),
                     room.players.end());
  // No seat was found, so nothing changed and nothing is published.
  if (room.players.size() == before) return;
  if (room.players.empty()) {
    // `room` is gone after this call, hence the return without looking at it again.
    DropRoom(room.name);
    PublishLobby();
    return;
  }
  // The next player in join order takes over the master role.
  if (room.master == leaving) room.master = room.players.front().actor;
  // What the leaver cached goes with it.
  room.cache.erase(std::remove_if(room.cache.begin(), room.cache.end(),
                                  [&](const json& c) { return proto::IntField(c, "a") == leaving; }),
                   room.cache.end());
  PublishRoom(room);
  PublishLobby();
}

// Clears the room at the broker and forgets it. Leaving the retained state in place would bring
// the room back at the next restore.
void RoomKeeper::DropRoom(const std::string& name) {
  // A shared room's lease is left to run out unrenewed: a standby that has not yet seen
  // the room go cannot take it back from its last state meanwhile.
  link_.Publish(proto::RoomTopic(root_, name), "", 1, true);  // clears the retained state
  rooms_.erase(name);
}

// The form in which a room is stored at the broker; RoomFromJson reads the same keys back, so the
// two must change together. "next" is kept so that actor numbers of players who left are not given
// out again after a restart.
json RoomKeeper::RoomJson(const Room& room) {
  json players = json::array();
  for (auto& p : room.players)
    players.push_back({{"actor", p.actor}, {"user", p.user}, {"nick", p.nick}, {"conn", p.conn}, {"props", proto::ToJson(p.props)}});
  return {{"name", room.name},       {"open", room.open},           {"max", room.maxPlayers},
          {"master", room.master},   {"next", room.nextActor},      {"props", proto::ToJson(room.props)},
          {"lobbyKeys", room.lobbyKeys}, {"players", players},     {"cache", room.cache}};
}

// Reads a stored room leniently: only a missing or invalid name rejects it, and other fields fall
// back to defaults. Lists are appended to, so `out` must be a fresh Room.
bool RoomKeeper::RoomFromJson(const json& j, Room& out) {
  auto name = proto::TextField(j, "name");
  if (!name || !proto::ValidRoomName(*name)) return false;
  out.name = *name;
  out.open = proto::BoolField(j, "open").value_or(true);
  out.maxPlayers = proto::IntField(j, "max").value_or(0);
  out.master = proto::IntField(j, "master").value_or(0);
  out.nextActor = proto::IntField(j, "next").value_or(1);
  if (j.contains("props")) out.props = proto::TableFromJson(j["props"]);
  if (j.contains("lobbyKeys") && j["lobbyKeys"].is_array())
    for (auto& k : j["lobbyKeys"])
      if (k.is_string()) out.lobbyKeys.push_back(k.get<std::string>());
  if (j.contains("players") && j["players"].is_array())
    for (auto& p : j["players"]) {
      auto user = proto::TextField(p, "user");
      auto actor = proto::IntField(p, "actor");
      // An entry without a user or an actor cannot be matched to anyone and is skipped; the rest
      // of the room is kept.
      if (!user || !actor) continue;
      out.players.push_back({*actor, *user, proto::TextField(p, "nick").value_or(""),
                             p.contains("props") ? proto::TableFromJson(p["props"]) : engine::rooms::PropertyTable{},
                             proto::TextField(p, "conn").value_or("")});
    }
  if (j.contains("cache") && j["cache"].is_array())
    for (auto& e : j["cache"])
      if (proto::ReadEvent(e)) out.cache.push_back(e);
  return true;
}

// The retained copy is the keeper's only lasting storage of the room: a change that is not
// published here is lost at a restart.
void RoomKeeper::PublishRoom(const Room& room) {
  link_.Publish(proto::RoomTopic(root_, room.name), proto::Dump(RoomJson(room)), 1, true);
}

// Writes the complete list each time, from this keeper's rooms and the mirrored ones, so there are
// no increments to lose. Keepers that do not hold the lobby return at once, and callers need not
// check.
void RoomKeeper::PublishLobby() {
  if (!lobbyOwner_) return;
  std::map<std::string, const Room*> all;
  for (auto& [name, room] : others_) all[name] = &room;
  // Written second so that, for a name in both maps, this keeper's own state wins. The map also
  // keeps the list sorted by name.
  for (auto& [name, room] : rooms_) all[name] = &room;
  json list = json::array();
  for (auto& [name, roomPointer] : all) {
    const Room& room = *roomPointer;
    json props = json::object();
    for (auto& key : room.lobbyKeys)
      if (auto it = room.props.find(key); it != room.props.end() && proto::RoomPropertyOfItsType(key, it->second)) {
        // The lobby reaches every device: only short values are listed.
        auto value = proto::ToJson(it->second);
        // A value over the limit is left out of the entry, but the room is still listed. Length is
        // measured on the JSON text, not on the raw value.
        if (proto::Dump(value).size() <= kMaxLobbyValueBytes) props[key] = std::move(value);
      }
    list.push_back({{"name", name}, {"open", room.open}, {"players", room.players.size()}, {"max", room.maxPlayers}, {"props", props}});
  }
  // Retained, so a client that subscribes later gets the current list at once.
  link_.Publish(proto::LobbyTopic(root_), proto::Dump(json{{"rooms", list}}), 1, true);
}

}  // namespace roomkeeper
