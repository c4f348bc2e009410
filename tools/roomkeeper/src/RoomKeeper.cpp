#include "roomkeeper/RoomKeeper.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

namespace roomkeeper {

using engine::rooms::MqttConnection;
using nlohmann::json;
namespace proto = engine::rooms::protocol;

namespace {
void Say(const std::string& line) {
  std::printf("roomkeeper: %s\n", line.c_str());
  std::fflush(stdout);
}

// A player's own property writes: a temporary takeover is only ever granted.
engine::rooms::PropertyTable OwnWrite(engine::rooms::PropertyTable props) {
  auto it = props.find(proto::kTempTakeoverKey);
  if (it != props.end() && !std::holds_alternative<std::monostate>(it->second)) props.erase(it);
  return props;
}

// A message whose members have the wrong types is dropped, not the keeper with it.
template <class F>
void Dropping(const char* what, F&& handle) {
  try {
    handle();
  } catch (const nlohmann::json::exception&) {
    Say(std::string("dropped a malformed ") + what);
  }
}

void Apply(engine::rooms::PropertyTable& target, const engine::rooms::PropertyTable& changes) {
  for (auto& [k, v] : changes) {
    if (std::holds_alternative<std::monostate>(v)) target.erase(k);
    else target[k] = v;
  }
}
}  // namespace

std::string LoadConfig(const std::string& path, KeeperConfig& out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  json j = json::parse(in, nullptr, false);
  if (!j.is_object()) return "the configuration is not a JSON object";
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
  return {};
}

RoomKeeper::RoomKeeper(KeeperConfig config)
    : config_(std::move(config)), root_(proto::Root(config_.app, config_.version, config_.region)) {}

RoomKeeper::~RoomKeeper() { Stop(); }

bool RoomKeeper::Start() {
  std::random_device rd;
  syncToken_ = std::to_string(rd()) + std::to_string(rd());
  MqttConnection::Will will{proto::KeeperStatusTopic(root_), "0", 1, true};
  link_.Start(config_.broker, "roomkeeper-" + syncToken_, will);
  // Wait for the link, then subscribe: the retained rooms and player states come first,
  // and the sync marker published after the subscriptions comes back behind them.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    link_.WaitForIncoming(std::chrono::milliseconds(50));
    for (auto& in : link_.Poll()) {
      if (in.kind == MqttConnection::Incoming::Kind::Connected) {
        link_.Subscribe(root_ + "/k/room/+", 1);
        link_.Subscribe(root_ + "/p/+/status", 1);
        link_.Subscribe(root_ + "/p/+/req", 1);
        link_.Subscribe(root_ + "/p/+/ev/#", 1);
        link_.Subscribe(root_ + "/k/sync", 1);
        link_.Publish(root_ + "/k/sync", syncToken_, 1, false);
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

bool RoomKeeper::RunOnce(std::chrono::milliseconds wait) {
  link_.WaitForIncoming(wait);
  for (auto& in : link_.Poll()) {
    if (in.kind == MqttConnection::Incoming::Kind::Disconnected || in.kind == MqttConnection::Incoming::Kind::ConnectFailed) {
      Say("lost the broker");
      ready_ = false;
      return false;
    }
    Handle(in);
  }
  return true;
}

void RoomKeeper::Stop() {
  if (!link_.running()) return;
  link_.Publish(proto::KeeperStatusTopic(root_), "0", 1, true);
  link_.Stop();
  ready_ = false;
}

void RoomKeeper::Handle(const MqttConnection::Incoming& in) {
  if (in.kind != MqttConnection::Incoming::Kind::Message) return;
  const std::string& t = in.topic;
  if (t == root_ + "/k/sync") {
    if (!ready_ && in.payload == syncToken_) FinishRestore();
    return;
  }
  std::string roomPrefix = root_ + "/k/room/";
  if (t.compare(0, roomPrefix.size(), roomPrefix) == 0) {
    // Only the retained state matters, and only before the restore ends; afterwards these
    // are the keeper's own publications.
    if (ready_ || in.payload.empty()) return;
    Room room;
    Dropping("retained room", [&] {
      if (RoomFromJson(json::parse(in.payload, nullptr, false), room)) rooms_[room.name] = std::move(room);
    });
    return;
  }
  auto player = proto::ParsePlayerTopic(root_, t);
  if (player && player->rest.size() == 3 && player->rest[0] == "ev") {
    if (ready_) Dropping("event", [&] { RelayEvent(player->user, player->rest[1], player->rest[2], in.payload, in.qos); });
    return;
  }
  if (!player || player->rest.size() != 1) return;
  if (player->rest[0] == "status") {
    bool online = in.payload == "1";
    online_[player->user] = online;
    if (!online && ready_) Dropping("status", [&] { RemoveUserEverywhere(player->user); });
  } else if (player->rest[0] == "req") {
    if (!ready_) early_.emplace_back(player->user, in.payload);
    else Dropping("request", [&] { HandleRequest(player->user, in.payload); });
  }
}

void RoomKeeper::FinishRestore() {
  // Players whose device went away while no keeper ran leave their rooms now.
  std::vector<std::string> gone;
  for (auto& [name, room] : rooms_)
    for (auto& p : room.players)
      if (!online_.count(p.user) || !online_[p.user]) gone.push_back(p.user);
  ready_ = true;
  for (auto& user : gone) RemoveUserEverywhere(user);
  PublishLobby();
  link_.Publish(proto::KeeperStatusTopic(root_), "1", 1, true);
  Say("up with " + std::to_string(rooms_.size()) + " rooms");
  auto early = std::move(early_);
  early_.clear();
  for (auto& request : early) Dropping("request", [&] { HandleRequest(request.first, request.second); });
}

bool RoomKeeper::TakeToken(std::map<std::string, Bucket>& buckets, const std::string& user, double perSecond, double burst) {
  auto now = std::chrono::steady_clock::now();
  auto [it, fresh] = buckets.try_emplace(user, Bucket{burst, now});
  auto& b = it->second;
  if (!fresh) {
    double dt = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst, b.tokens + dt * perSecond);
    b.last = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

void RoomKeeper::RelayEvent(const std::string& user, const std::string& roomLevel, const std::string& to,
                            const std::string& payload, int qos) {
  auto name = proto::DecodeLevel(roomLevel);
  if (!name) return;
  auto it = rooms_.find(*name);
  if (it == rooms_.end()) return;
  const Player* sender = nullptr;
  for (auto& p : it->second.players)
    if (p.user == user) sender = &p;
  if (!sender) return;  // only seated players speak in a room
  if (to != "all" && !std::any_of(it->second.players.begin(), it->second.players.end(),
                                  [&](const Player& p) { return std::to_string(p.actor) == to; }))
    return;
  json e = json::parse(payload, nullptr, false);
  if (!e.is_object() || proto::IntOr(e, "a", 0) != sender->actor) return;
  if (!TakeToken(eventBuckets_, user, config_.eventsPerSecond, config_.eventBurst)) {
    if (!limitedSenders_[user]) Say("limiting the events of a player over its rate");
    limitedSenders_[user] = true;
    return;
  }
  limitedSenders_[user] = false;
  e["u"] = user;
  link_.Publish(proto::RelayedEventTopic(root_, *name, to), e.dump(), qos > 0 ? 1 : 0, false);
  // A destroyed object is no longer made for players who join later.
  if (proto::IntOr(e, "c", 0) == proto::kDestroyEventCode && e.contains("d") && e["d"].is_object()) {
    const int actor = sender->actor, view = proto::IntOr(e["d"], "v", 0);
    auto& cache = it->second.cache;
    // Never throws: a throw inside remove_if would leave the cache half moved.
    auto made = [&](const json& c) {
      return c.is_object() && c.contains("a") && c["a"] == actor && c.contains("c") &&
             c["c"] == proto::kInstantiateEventCode && c.contains("d") && c["d"].is_object() && c["d"].contains("v") &&
             c["d"]["v"] == view;
    };
    if (std::any_of(cache.begin(), cache.end(), made)) {
      cache.erase(std::remove_if(cache.begin(), cache.end(), made), cache.end());
      PublishRoom(it->second);
    }
  }
}

void RoomKeeper::Answer(const std::string& user, const json& request, int code, const std::string& message, int actor) {
  json a{{"op", request.value("op", "")}, {"id", proto::IntOr(request, "id", 0)}, {"code", code}};
  if (!message.empty()) a["msg"] = message;
  if (request.contains("room") && request["room"].is_string()) a["room"] = request["room"];
  if (actor) a["actor"] = actor;
  link_.Publish(proto::AnswerTopic(root_, user), a.dump(), 1, false);
}

void RoomKeeper::HandleRequest(const std::string& user, const std::string& payload) {
  json r = json::parse(payload, nullptr, false);
  if (!r.is_object() || !r.contains("op") || !r["op"].is_string()) return;
  if (!r.contains("id") || !r["id"].is_number_integer()) r["id"] = 0;
  if (!TakeToken(buckets_, user, config_.perSecond, config_.burst)) {
    Answer(user, r, proto::kRateLimited, "too many requests");
    return;
  }
  const std::string op = r["op"].get<std::string>();
  const std::string name = r.contains("room") && r["room"].is_string() ? r["room"].get<std::string>() : "";
  if (!proto::ValidRoomName(name)) {
    Answer(user, r, proto::kInvalidRequest, "invalid room name");
    return;
  }
  auto it = rooms_.find(name);
  auto self = [&](Room& room) -> Player* {
    for (auto& p : room.players)
      if (p.user == user) return &p;
    return nullptr;
  };
  auto nick = [&] {
    std::string n = r.contains("nick") && r["nick"].is_string() ? r["nick"].get<std::string>() : "";
    if (n.size() <= 64) return n;
    // Cut on a whole character: the room state is JSON, which holds only whole UTF-8.
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(n[cut]) & 0xC0) == 0x80) --cut;
    return n.substr(0, cut);
  };

  if (op == proto::kCreate) {
    if (it != rooms_.end()) {
      Answer(user, r, proto::kGameIdAlreadyExists, "A game with the specified id already exist.");
      return;
    }
    RemoveUserEverywhere(user);
    Room room;
    room.name = name;
    Apply(room.props, proto::TableFromJson(r.value("props", json::object())));
    if (r.contains("lobbyKeys") && r["lobbyKeys"].is_array())
      for (auto& k : r["lobbyKeys"]) {
        if (!k.is_string()) continue;
        auto key = k.get<std::string>();
        const auto& allowed = proto::LobbyListableKeys();
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end() &&
            std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) == room.lobbyKeys.end())
          room.lobbyKeys.push_back(key);
      }
    if (r.contains("max") && r["max"].is_number_integer()) room.maxPlayers = std::clamp(r["max"].get<int>(), 0, 255);
    Player p{room.nextActor++, user, nick(), {}};
    Apply(p.props, OwnWrite(proto::TableFromJson(r.value("playerProps", json::object()))));
    room.master = p.actor;
    room.players.push_back(std::move(p));
    auto& stored = rooms_[name] = std::move(room);
    PublishRoom(stored);
    PublishLobby();
    Answer(user, r, proto::kOk, "", stored.master);
    return;
  }
  if (op == proto::kJoin) {
    if (it == rooms_.end()) {
      Answer(user, r, proto::kGameDoesNotExist, "Game does not exist");
      return;
    }
    Room& room = it->second;
    if (Player* p = self(room)) {
      // Already a member (a second join after a lost answer): same seat.
      Answer(user, r, proto::kOk, "", p->actor);
      PublishRoom(room);
      return;
    }
    if (!room.open) {
      Answer(user, r, proto::kGameClosed, "Game closed");
      return;
    }
    if (room.maxPlayers > 0 && static_cast<int>(room.players.size()) >= room.maxPlayers) {
      Answer(user, r, proto::kGameFull, "Game full");
      return;
    }
    RemoveUserEverywhere(user, name);
    Player p{room.nextActor++, user, nick(), {}};
    Apply(p.props, OwnWrite(proto::TableFromJson(r.value("playerProps", json::object()))));
    int actor = p.actor;
    room.players.push_back(std::move(p));
    if (room.master == 0) room.master = actor;
    PublishRoom(room);
    PublishLobby();
    Answer(user, r, proto::kOk, "", actor);
    return;
  }
  if (it == rooms_.end() || !self(it->second)) {
    Answer(user, r, proto::kNotInRoom, "not in that room");
    return;
  }
  Room& room = it->second;
  Player& me = *self(room);
  if (op == proto::kLeave) {
    RemovePlayer(room, user);  // may drop the room
    Answer(user, r, proto::kOk, "");
  } else if (op == proto::kSetRoomProps) {
    if (room.master != me.actor) {
      Say("dropped a room property write of a player who is not the master client");
      return;
    }
    Apply(room.props, proto::TableFromJson(r.value("props", json::object())));
    PublishRoom(room);
    PublishLobby();
  } else if (op == proto::kSetPlayerProps) {
    Apply(me.props, OwnWrite(proto::TableFromJson(r.value("props", json::object()))));
    if (r.contains("nick") && r["nick"].is_string()) me.nick = nick();
    PublishRoom(room);
  } else if (op == proto::kSetMaster) {
    int target = proto::IntOr(r, "actor", 0);
    bool exists = std::any_of(room.players.begin(), room.players.end(), [&](const Player& p) { return p.actor == target; });
    if (room.master != me.actor || !exists) return;
    room.master = target;
    PublishRoom(room);
  } else if (op == proto::kGrantTakeover) {
    int target = proto::IntOr(r, "actor", 0);
    auto p = std::find_if(room.players.begin(), room.players.end(), [&](const Player& x) { return x.actor == target; });
    if (room.master != me.actor || p == room.players.end() || target == me.actor) {
      Say("dropped a takeover grant that did not come from the master client");
      return;
    }
    if (r.value("on", false)) p->props[proto::kTempTakeoverKey] = int32_t{1};
    else p->props.erase(proto::kTempTakeoverKey);
    PublishRoom(room);
  } else if (op == proto::kCacheEvent) {
    if (!r.contains("c") || !r["c"].is_number_unsigned() || r["c"].get<uint64_t>() > 255) return;
    room.cache.push_back(json{{"a", me.actor}, {"c", r["c"]}, {"d", r.value("d", json(nullptr))}, {"g", proto::IntOr(r, "g", 0)}});
    if (room.cache.size() > proto::kMaxCachedEvents) room.cache.erase(room.cache.begin());
    PublishRoom(room);
  }
}

void RoomKeeper::RemoveUserEverywhere(const std::string& user, const std::string& exceptRoom) {
  std::vector<std::string> names;
  for (auto& [name, room] : rooms_)
    if (name != exceptRoom)
      for (auto& p : room.players)
        if (p.user == user) names.push_back(name);
  for (auto& name : names) RemovePlayer(rooms_[name], user);
}

void RoomKeeper::RemovePlayer(Room& room, const std::string& user) {
  auto before = room.players.size();
  int leaving = 0;
  room.players.erase(std::remove_if(room.players.begin(), room.players.end(),
                                    [&](const Player& p) {
                                      if (p.user == user) leaving = p.actor;
                                      return p.user == user;
                                    }),
                     room.players.end());
  if (room.players.size() == before) return;
  if (room.players.empty()) {
    DropRoom(room.name);
    PublishLobby();
    return;
  }
  // The next player in join order takes over the master role.
  if (room.master == leaving) room.master = room.players.front().actor;
  // What the leaver cached goes with it.
  room.cache.erase(std::remove_if(room.cache.begin(), room.cache.end(),
                                  [&](const json& c) { return c.is_object() && c.contains("a") && c["a"] == leaving; }),
                   room.cache.end());
  PublishRoom(room);
  PublishLobby();
}

void RoomKeeper::DropRoom(const std::string& name) {
  link_.Publish(proto::RoomTopic(root_, name), "", 1, true);  // clears the retained state
  rooms_.erase(name);
}

json RoomKeeper::RoomJson(const Room& room) {
  json players = json::array();
  for (auto& p : room.players)
    players.push_back({{"actor", p.actor}, {"user", p.user}, {"nick", p.nick}, {"props", proto::ToJson(p.props)}});
  return {{"name", room.name},       {"open", room.open},           {"max", room.maxPlayers},
          {"master", room.master},   {"next", room.nextActor},      {"props", proto::ToJson(room.props)},
          {"lobbyKeys", room.lobbyKeys}, {"players", players},     {"cache", room.cache}};
}

bool RoomKeeper::RoomFromJson(const json& j, Room& out) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return false;
  out.name = j["name"].get<std::string>();
  if (!proto::ValidRoomName(out.name)) return false;
  out.open = j.value("open", true);
  out.maxPlayers = proto::IntOr(j, "max", 0);
  out.master = proto::IntOr(j, "master", 0);
  out.nextActor = proto::IntOr(j, "next", 1);
  out.props = proto::TableFromJson(j.value("props", json::object()));
  if (j.contains("lobbyKeys") && j["lobbyKeys"].is_array())
    for (auto& k : j["lobbyKeys"])
      if (k.is_string()) out.lobbyKeys.push_back(k.get<std::string>());
  if (j.contains("players") && j["players"].is_array())
    for (auto& p : j["players"]) {
      if (!p.is_object() || !p.contains("user") || !p["user"].is_string()) continue;
      out.players.push_back({proto::IntOr(p, "actor", 0), p["user"].get<std::string>(), p.value("nick", ""),
                             proto::TableFromJson(p.value("props", json::object()))});
    }
  if (j.contains("cache") && j["cache"].is_array())
    for (auto& e : j["cache"]) out.cache.push_back(e);
  return true;
}

void RoomKeeper::PublishRoom(const Room& room) {
  link_.Publish(proto::RoomTopic(root_, room.name), RoomJson(room).dump(), 1, true);
}

void RoomKeeper::PublishLobby() {
  json list = json::array();
  for (auto& [name, room] : rooms_) {
    json props = json::object();
    for (auto& key : room.lobbyKeys)
      if (auto it = room.props.find(key); it != room.props.end()) props[key] = proto::ToJson(it->second);
    list.push_back({{"name", name}, {"open", room.open}, {"players", room.players.size()}, {"max", room.maxPlayers}, {"props", props}});
  }
  link_.Publish(proto::LobbyTopic(root_), json{{"rooms", list}}.dump(), 1, true);
}

}  // namespace roomkeeper
