#include "engine/rooms/RoomClient.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "engine/Log.h"

namespace engine::rooms {

using nlohmann::json;
namespace proto = protocol;
using Kind = MqttConnection::Incoming::Kind;

namespace {
bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

void Apply(PropertyTable& target, const PropertyTable& changes) {
  for (auto& [k, v] : changes) {
    if (IsNull(v)) target.erase(k);
    else target[k] = v;
  }
}

// What differs between two tables, with removed keys as null.
PropertyTable Changed(const PropertyTable& before, const PropertyTable& after) {
  PropertyTable out;
  for (auto& [k, v] : after)
    if (auto it = before.find(k); it == before.end() || it->second != v) out[k] = v;
  for (auto& [k, v] : before)
    if (!after.count(k)) out[k] = Value{};
  return out;
}

std::string RandomHex() {
  std::random_device rd;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
  return buf;
}

// A message whose members have the wrong types is dropped, not the client with it.
template <class F>
void Dropping(const char* what, F&& handle) {
  try {
    handle();
  } catch (const nlohmann::json::exception&) {
    Log::Warning(std::string("rooms: dropped a malformed ") + what);
  }
}

// The numbers of a JSON array as floats; false (out untouched) unless it holds exactly
// N numbers in float's range.
template <size_t N>
bool ReadFloats(const json& j, float (&out)[N]) {
  if (!j.is_array() || j.size() != N) return false;
  float read[N];
  for (size_t i = 0; i < N; ++i) {
    auto f = proto::FloatFromJson(j[i]);
    if (!f) return false;
    read[i] = *f;
  }
  for (size_t i = 0; i < N; ++i) out[i] = read[i];
  return true;
}

json ArgsJson(const std::vector<Value>& args) {
  json out = json::array();
  for (auto& a : args) out.push_back(proto::ToJson(a));
  return out;
}
}  // namespace

std::string LoadClientSettings(const std::string& path, ClientSettings& out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  json j = json::parse(in, nullptr, false);
  if (!j.is_object()) return path + " is not a JSON object";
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
  return {};
}

const char* ToString(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
    case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
    case DisconnectCause::AuthenticationFailed: return "AuthenticationFailed";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::Exception: return "Exception";
  }
  return "None";
}

const PlayerState* RoomState::Player(int actor) const {
  for (auto& p : Players)
    if (p.ActorNumber == actor) return &p;
  return nullptr;
}

RoomClient::RoomClient(ClientSettings settings) : settings_(std::move(settings)) { local_.IsLocal = true; }

RoomClient::~RoomClient() {
  targets_.clear();
  if (link_.running()) {
    link_.Publish(proto::PlayerStatusTopic(Root(), settings_.broker.username), "0", 1, true);
    link_.Stop();
  }
}

std::string RoomClient::Root() const { return proto::Root(settings_.app, settings_.version, settings_.region); }

template <class F>
void RoomClient::Each(F&& f) {
  auto snapshot = targets_;
  for (auto* t : snapshot)
    if (std::find(targets_.begin(), targets_.end(), t) != targets_.end()) f(*t);
}

void RoomClient::AddCallbackTarget(Callbacks* target) {
  if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}
void RoomClient::RemoveCallbackTarget(Callbacks* target) {
  targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

bool RoomClient::IsConnected() const {
  return stage_ != Stage::Disconnected && stage_ != Stage::Connecting;
}

bool RoomClient::ConnectUsingSettings() {
  if (stage_ != Stage::Disconnected) return false;
  if (settings_.broker.username.empty()) {
    if (!warnedNoUser_) Log::Warning("rooms: no broker user is set; not connecting");
    warnedNoUser_ = true;
    return false;
  }
  stage_ = Stage::Connecting;
  greeted_ = false;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  local_.UserId = settings_.broker.username;
  MqttConnection::Will will{proto::PlayerStatusTopic(Root(), settings_.broker.username), "0", 1, true};
  link_.Start(settings_.broker, settings_.broker.username + "-" + RandomHex(), will);
  return true;
}

bool RoomClient::ConnectToRegion(const std::string& region) {
  if (stage_ != Stage::Disconnected) return false;
  settings_.region = region;
  return ConnectUsingSettings();
}

void RoomClient::Disconnect() {
  if (stage_ == Stage::Disconnected) return;
  link_.Publish(proto::PlayerStatusTopic(Root(), settings_.broker.username), "0", 1, true);
  link_.Stop();
  LostLink(DisconnectCause::DisconnectByClientLogic);
}

void RoomClient::LostLink(DisconnectCause cause) {
  link_.Stop();
  stage_ = Stage::Disconnected;
  roomList_.clear();
  room_ = {};
  haveRoomState_ = false;
  local_.ActorNumber = 0;
  local_.IsMasterClient = false;
  awaitedId_ = 0;
  Each([&](Callbacks& t) { t.OnDisconnected(cause); });
}

bool RoomClient::HasPendingWork() const {
  return stage_ == Stage::Connecting || stage_ == Stage::JoiningLobby || stage_ == Stage::Joining ||
         stage_ == Stage::Leaving || (stage_ == Stage::InLobby && !listSeen_);
}

bool RoomClient::SendRequest(json request) {
  request["id"] = ++requestId_;
  return link_.Publish(proto::RequestTopic(Root(), settings_.broker.username), request.dump(), 1, false);
}

bool RoomClient::JoinLobby() {
  if (stage_ != Stage::OnMaster) return false;
  lobbyMid_ = link_.Subscribe(proto::LobbyTopic(Root()), 1);
  listSeen_ = false;
  if (lobbyMid_ < 0) return false;
  stage_ = Stage::JoiningLobby;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  if ((stage_ != Stage::OnMaster && stage_ != Stage::InLobby) || !proto::ValidRoomName(name)) return false;
  json r{{"op", proto::kCreate}, {"room", name}, {"props", proto::ToJson(options.CustomRoomProperties)},
         {"lobbyKeys", options.CustomRoomPropertiesForLobby}, {"max", options.MaxPlayers},
         {"nick", local_.NickName}, {"playerProps", proto::ToJson(local_.CustomProperties)}};
  // The room's events are heard from before the seat is taken (the broker handles the
  // subscription first), so that none sent to the newcomer on its arrival is lost.
  link_.Subscribe(proto::RelayedEventTopic(Root(), name, "all"), 1);
  early_.clear();
  if (!SendRequest(r)) return false;
  awaitedId_ = requestId_;
  fromLobby_ = stage_ == Stage::InLobby;
  stage_ = Stage::Joining;
  joining_ = name;
  creating_ = true;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

bool RoomClient::JoinRoom(const std::string& name) {
  if ((stage_ != Stage::OnMaster && stage_ != Stage::InLobby) || !proto::ValidRoomName(name)) return false;
  json r{{"op", proto::kJoin}, {"room", name}, {"nick", local_.NickName},
         {"playerProps", proto::ToJson(local_.CustomProperties)}};
  // The room's events are heard from before the seat is taken (the broker handles the
  // subscription first), so that none sent to the newcomer on its arrival is lost.
  link_.Subscribe(proto::RelayedEventTopic(Root(), name, "all"), 1);
  early_.clear();
  if (!SendRequest(r)) return false;
  awaitedId_ = requestId_;
  fromLobby_ = stage_ == Stage::InLobby;
  stage_ = Stage::Joining;
  joining_ = name;
  creating_ = false;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

bool RoomClient::LeaveRoom(bool) {
  if (stage_ != Stage::InRoom) return false;
  if (!SendRequest({{"op", proto::kLeave}, {"room", room_.Name}})) return false;
  awaitedId_ = requestId_;
  link_.Unsubscribe(proto::RoomTopic(Root(), room_.Name));
  link_.Unsubscribe(proto::RelayedEventTopic(Root(), room_.Name, "all"));
  link_.Unsubscribe(proto::RelayedEventTopic(Root(), room_.Name, std::to_string(local_.ActorNumber)));
  stage_ = Stage::Leaving;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

void RoomClient::LeftRoomLocally() {
  stage_ = Stage::OnMaster;
  seenEvents_.clear();
  room_ = {};
  haveRoomState_ = false;
  local_.ActorNumber = 0;
  local_.IsMasterClient = false;
  Each([](Callbacks& t) { t.OnLeftRoom(); });
  if (stage_ == Stage::OnMaster) Each([](Callbacks& t) { t.OnConnectedToMaster(); });
}

bool RoomClient::SetLocalPlayerProperties(const PropertyTable& props) {
  PropertyTable own = props;
  // A temporary takeover is granted by the master client, never taken.
  if (auto it = own.find(proto::kTempTakeoverKey); it != own.end() && !std::holds_alternative<std::monostate>(it->second))
    own.erase(it);
  Apply(local_.CustomProperties, own);
  if (stage_ != Stage::InRoom) return true;
  return SendRequest({{"op", proto::kSetPlayerProps}, {"room", room_.Name}, {"props", proto::ToJson(own)}});
}

bool RoomClient::GrantTempTakeover(int actor, bool granted) {
  if (!IsMasterClient() || !room_.Player(actor) || actor == local_.ActorNumber) return false;
  return SendRequest({{"op", proto::kGrantTakeover}, {"room", room_.Name}, {"actor", actor}, {"on", granted}});
}

void RoomClient::SetNickName(const std::string& nick) {
  local_.NickName = nick;
  if (stage_ == Stage::InRoom)
    SendRequest({{"op", proto::kSetPlayerProps}, {"room", room_.Name}, {"props", json::object()}, {"nick", nick}});
}

bool RoomClient::SetRoomProperties(const PropertyTable& props) {
  if (stage_ != Stage::InRoom) return false;
  return SendRequest({{"op", proto::kSetRoomProps}, {"room", room_.Name}, {"props", proto::ToJson(props)}});
}

bool RoomClient::SetMasterClient(int actor) {
  if (stage_ != Stage::InRoom || !room_.Player(actor)) return false;
  return SendRequest({{"op", proto::kSetMaster}, {"room", room_.Name}, {"actor", actor}});
}

void RoomClient::SetInterestGroups(const std::vector<uint8_t>& enable, const std::vector<uint8_t>& disable) {
  for (auto g : disable) groups_.erase(std::remove(groups_.begin(), groups_.end(), g), groups_.end());
  for (auto g : enable)
    if (std::find(groups_.begin(), groups_.end(), g) == groups_.end()) groups_.push_back(g);
}

bool RoomClient::PublishEvent(uint8_t code, const json& data, const std::string& to, uint8_t group, bool reliable) {
  json e{{"c", code}, {"a", local_.ActorNumber}, {"d", data}, {"g", group}, {"n", ++eventSerial_}};
  return link_.Publish(proto::EventTopic(Root(), settings_.broker.username, room_.Name, to), e.dump(), reliable ? 1 : 0, false);
}

bool RoomClient::RaiseEvent(uint8_t code, const PropertyTable& data, const RaiseEventOptions& options, bool reliable) {
  if (stage_ != Stage::InRoom) return false;
  json d = proto::ToJson(data);
  std::string to = "all";
  if (options.Receivers == ReceiverGroup::MasterClient) {
    if (room_.MasterClientId == local_.ActorNumber) {
      DeliverEvent(code, d, room_.Player(local_.ActorNumber));
      return true;
    }
    to = std::to_string(room_.MasterClientId);
  }
  if (!PublishEvent(code, d, to, options.InterestGroup, reliable)) return false;
  if (options.CachingOption == EventCaching::AddToRoomCache)
    SendRequest({{"op", proto::kCacheEvent}, {"room", room_.Name}, {"c", code}, {"d", d}, {"g", options.InterestGroup}});
  if (options.Receivers == ReceiverGroup::All) DeliverEvent(code, d, room_.Player(local_.ActorNumber));
  return true;
}

void RoomClient::RegisterView(int viewId, RpcHandler handler) { views_[viewId] = std::move(handler); }
void RoomClient::UnregisterView(int viewId) { views_.erase(viewId); }

bool RoomClient::Rpc(int viewId, const std::string& method, RpcTarget target, const std::vector<Value>& args, uint8_t group,
                     bool reliable) {
  if (stage_ != Stage::InRoom) return false;
  json d{{"v", viewId}, {"m", method}, {"args", ArgsJson(args)}};
  const PlayerState* me = room_.Player(local_.ActorNumber);
  if (target == RpcTarget::MasterClient) {
    if (IsMasterClient()) {
      DeliverEvent(proto::kRpcEventCode, d, me);
      return true;
    }
    return PublishEvent(proto::kRpcEventCode, d, std::to_string(room_.MasterClientId), group, reliable);
  }
  if (!PublishEvent(proto::kRpcEventCode, d, "all", group, reliable)) return false;
  if (target == RpcTarget::All) DeliverEvent(proto::kRpcEventCode, d, me);
  return true;
}

void RoomClient::SetInstantiateHandlers(InstantiateHandler onInstantiate, DestroyHandler onDestroy) {
  onInstantiate_ = std::move(onInstantiate);
  onDestroy_ = std::move(onDestroy);
}

int RoomClient::Instantiate(const std::string& templateName, const glm::vec3& p, const glm::quat& r, uint8_t group,
                            EventCaching caching) {
  if (stage_ != Stage::InRoom) return 0;
  // View ids of instantiated objects: the owner's actor number times 1000 plus a serial.
  int viewId = local_.ActorNumber * 1000 + (nextViewSerial_++ % 1000);
  json d{{"t", templateName}, {"p", {p.x, p.y, p.z}}, {"r", {r.w, r.x, r.y, r.z}}, {"g", group}, {"v", viewId}};
  if (!PublishEvent(proto::kInstantiateEventCode, d, "all", group, true)) return 0;
  if (caching == EventCaching::AddToRoomCache)
    SendRequest({{"op", proto::kCacheEvent}, {"room", room_.Name}, {"c", proto::kInstantiateEventCode}, {"d", d}, {"g", group}});
  DeliverEvent(proto::kInstantiateEventCode, d, room_.Player(local_.ActorNumber));
  return viewId;
}

bool RoomClient::DestroyInstance(int viewId) {
  if (stage_ != Stage::InRoom) return false;
  json d{{"v", viewId}};
  if (!PublishEvent(proto::kDestroyEventCode, d, "all", 0, true)) return false;
  DeliverEvent(proto::kDestroyEventCode, d, room_.Player(local_.ActorNumber));
  return true;
}

void RoomClient::Service() {
  for (auto& in : link_.Poll()) Handle(in);
  if (HasPendingWork() && std::chrono::steady_clock::now() > deadline_) {
    switch (stage_) {
      case Stage::Connecting:
      case Stage::JoiningLobby:
        Log::Warning("rooms: the room keeper did not answer");
        link_.Publish(proto::PlayerStatusTopic(Root(), settings_.broker.username), "0", 1, true);
        LostLink(DisconnectCause::ServerTimeout);
        break;
      case Stage::Joining:
        EnterRoomFailed(-1, "no answer from the room keeper");
        break;
      case Stage::Leaving:
        LeftRoomLocally();
        break;
      default:
        break;
    }
  }
}

void RoomClient::Handle(const MqttConnection::Incoming& in) {
  switch (in.kind) {
    case Kind::ConnectFailed:
      if (stage_ == Stage::Disconnected) return;
      Log::Warning(std::string("rooms: cannot connect to the broker: ") +
                   (in.code == 4 || in.code == 5 ? "refused" : MqttConnection::ErrorText(in.code)));
      LostLink(in.code == 4 || in.code == 5 ? DisconnectCause::AuthenticationFailed : DisconnectCause::ExceptionOnConnect);
      return;
    case Kind::Disconnected:
      if (stage_ == Stage::Disconnected) return;
      LostLink(DisconnectCause::Exception);
      return;
    case Kind::Connected:
      link_.Subscribe(proto::AnswerTopic(Root(), settings_.broker.username), 1);
      link_.Subscribe(proto::KeeperStatusTopic(Root()), 1);
      link_.Publish(proto::PlayerStatusTopic(Root(), settings_.broker.username), "1", 1, true);
      return;
    case Kind::Subscribed:
      if (stage_ == Stage::JoiningLobby && in.mid == lobbyMid_) {
        stage_ = Stage::InLobby;
        Each([](Callbacks& t) { t.OnJoinedLobby(); });
        // A list that came before the acknowledgement is handed on now.
        if (!roomList_.empty()) {
          auto list = roomList_;
          Each([&](Callbacks& t) { t.OnRoomListUpdate(list); });
        }
      }
      return;
    case Kind::Message:
      break;
  }
  const std::string root = Root();
  if (in.topic == proto::KeeperStatusTopic(root)) {
    if (in.payload == "1" && stage_ == Stage::Connecting && !greeted_) {
      greeted_ = true;
      stage_ = Stage::OnMaster;
      Each([](Callbacks& t) { t.OnConnected(); });
      if (stage_ == Stage::OnMaster) Each([](Callbacks& t) { t.OnConnectedToMaster(); });
    }
    return;
  }
  if (in.topic == proto::AnswerTopic(root, settings_.broker.username)) {
    json a = json::parse(in.payload, nullptr, false);
    if (a.is_object()) Dropping("answer", [&] { HandleAnswer(a); });
    return;
  }
  if (in.topic == proto::LobbyTopic(root)) {
    Dropping("room list", [&] { HandleLobby(in.payload); });
    return;
  }
  if ((stage_ == Stage::Joining || stage_ == Stage::InRoom) && in.topic == proto::RoomTopic(root, stage_ == Stage::InRoom ? room_.Name : joining_)) {
    Dropping("room state", [&] { HandleRoomState(in.payload); });
    return;
  }
  if (stage_ == Stage::Joining && !joining_.empty()) {
    // Events of the room being entered wait for the seat.
    const std::string prefix = proto::RelayedEventTopic(root, joining_, "");
    if (in.topic.compare(0, prefix.size(), prefix) == 0 && early_.size() < 256) early_.push_back(in);
    return;
  }
  if (stage_ == Stage::InRoom) {
    // The keeper's relay: it names the sender's user, which the broker vouched for.
    const std::string prefix = proto::RelayedEventTopic(root, room_.Name, "");
    if (in.topic.compare(0, prefix.size(), prefix) == 0) {
      json e = json::parse(in.payload, nullptr, false);
      if (e.is_object() && e.contains("u") && e["u"].is_string())
        Dropping("event", [&] { HandleEvent(e["u"].get<std::string>(), in.topic.substr(prefix.size()), in.payload); });
    }
  }
}

void RoomClient::HandleAnswer(const json& a) {
  int id = proto::IntOr(a, "id", 0);
  int code = proto::IntOr(a, "code", -1);
  std::string op = a.value("op", "");
  if (id != awaitedId_ || id == 0) {
    if (code == proto::kRateLimited) Log::Warning("rooms: the room keeper is limiting this device's requests");
    return;
  }
  awaitedId_ = 0;
  if (stage_ == Stage::Joining && (op == proto::kCreate || op == proto::kJoin)) {
    if (code != proto::kOk) {
      EnterRoomFailed(code, a.value("msg", ""));
      return;
    }
    pendingActor_ = proto::IntOr(a, "actor", 0);
    link_.Subscribe(proto::RoomTopic(Root(), joining_), 1);
    link_.Subscribe(proto::RelayedEventTopic(Root(), joining_, "all"), 1);
    link_.Subscribe(proto::RelayedEventTopic(Root(), joining_, std::to_string(pendingActor_)), 1);
    deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  } else if (stage_ == Stage::Leaving && op == proto::kLeave) {
    LeftRoomLocally();
  }
}

void RoomClient::EnterRoomFailed(int code, const std::string& message) {
  bool creating = creating_;
  if (!joining_.empty()) link_.Unsubscribe(proto::RelayedEventTopic(Root(), joining_, "all"));
  early_.clear();
  stage_ = fromLobby_ ? Stage::InLobby : Stage::OnMaster;
  joining_.clear();
  awaitedId_ = 0;
  if (creating) Each([&](Callbacks& t) { t.OnCreateRoomFailed(code, message); });
  else Each([&](Callbacks& t) { t.OnJoinRoomFailed(code, message); });
}

void RoomClient::HandleLobby(const std::string& payload) {
  json j = json::parse(payload, nullptr, false);
  if (!j.is_object() || !j.contains("rooms") || !j["rooms"].is_array()) return;
  std::vector<RoomInfo> list;
  for (auto& r : j["rooms"]) {
    if (!r.is_object() || !r.contains("name") || !r["name"].is_string()) continue;
    RoomInfo info;
    info.Name = r["name"].get<std::string>();
    info.IsOpen = r.value("open", true);
    info.PlayerCount = proto::IntOr(r, "players", 0);
    info.MaxPlayers = proto::IntOr(r, "max", 0);
    info.CustomProperties = proto::TableFromJson(r.value("props", json::object()));
    list.push_back(std::move(info));
  }
  // Rooms of the last list that are gone come flagged as removed.
  std::vector<RoomInfo> update = list;
  for (auto& old : roomList_)
    if (!old.RemovedFromList &&
        std::none_of(list.begin(), list.end(), [&](const RoomInfo& r) { return r.Name == old.Name; })) {
      RoomInfo gone = old;
      gone.RemovedFromList = true;
      update.push_back(std::move(gone));
    }
  roomList_ = list;
  listSeen_ = true;
  if (stage_ == Stage::InLobby) Each([&](Callbacks& t) { t.OnRoomListUpdate(update); });
}

void RoomClient::HandleRoomState(const std::string& payload) {
  json j = json::parse(payload, nullptr, false);
  RoomState next;
  bool present = false;
  if (j.is_object()) {
    next.Name = j.value("name", "");
    next.IsOpen = j.value("open", true);
    next.MaxPlayers = proto::IntOr(j, "max", 0);
    next.MasterClientId = proto::IntOr(j, "master", 0);
    next.CustomProperties = proto::TableFromJson(j.value("props", json::object()));
    if (j.contains("lobbyKeys") && j["lobbyKeys"].is_array())
      for (auto& k : j["lobbyKeys"])
        if (k.is_string()) next.LobbyKeys.push_back(k.get<std::string>());
    if (j.contains("players") && j["players"].is_array())
      for (auto& p : j["players"]) {
        if (!p.is_object()) continue;
        PlayerState ps;
        ps.ActorNumber = proto::IntOr(p, "actor", 0);
        ps.UserId = p.value("user", "");
        ps.NickName = p.value("nick", "");
        ps.CustomProperties = proto::TableFromJson(p.value("props", json::object()));
        ps.IsMasterClient = ps.ActorNumber == next.MasterClientId;
        int mine = stage_ == Stage::Joining ? pendingActor_ : local_.ActorNumber;
        ps.IsLocal = ps.ActorNumber == mine && ps.UserId == settings_.broker.username;
        present = present || ps.IsLocal;
        next.Players.push_back(std::move(ps));
      }
  }
  if (stage_ == Stage::Joining) {
    // The keeper's state for a room being entered counts once it seats this player.
    if (!present || pendingActor_ == 0) return;
    room_ = std::move(next);
    haveRoomState_ = true;
    local_.ActorNumber = pendingActor_;
    local_.IsMasterClient = room_.MasterClientId == local_.ActorNumber;
    stage_ = Stage::InRoom;
    link_.Unsubscribe(proto::LobbyTopic(Root()));
    roomList_.clear();
    bool created = creating_;
    joining_.clear();
    if (created) Each([](Callbacks& t) { t.OnCreatedRoom(); });
    if (stage_ == Stage::InRoom) Each([](Callbacks& t) { t.OnJoinedRoom(); });
    auto early = std::move(early_);
    early_.clear();
    for (auto& e : early)
      if (stage_ == Stage::InRoom) Handle(e);
    // The room's cached events, oldest first, for this newcomer.
    if (stage_ == Stage::InRoom && j.contains("cache") && j["cache"].is_array())
      for (auto& e : j["cache"])
        if (e.is_object() && proto::IntOr(e, "a", 0) != local_.ActorNumber && stage_ == Stage::InRoom) {
          uint8_t group = static_cast<uint8_t>(proto::IntOr(e, "g", 0));
          if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) continue;
          DeliverEvent(static_cast<uint8_t>(proto::IntOr(e, "c", 0)), e.value("d", json(nullptr)), room_.Player(proto::IntOr(e, "a", 0)));
        }
    return;
  }
  if (!present) {
    // The keeper no longer seats this player (it was dropped, or the room went away).
    LeftRoomLocally();
    return;
  }
  RoomState before = std::move(room_);
  room_ = std::move(next);
  local_.IsMasterClient = room_.MasterClientId == local_.ActorNumber;
  // The keeper-owned key of the local player follows the keeper.
  if (auto* me = room_.Player(local_.ActorNumber)) {
    auto it = me->CustomProperties.find(proto::kTempTakeoverKey);
    if (it != me->CustomProperties.end()) local_.CustomProperties[proto::kTempTakeoverKey] = it->second;
    else local_.CustomProperties.erase(proto::kTempTakeoverKey);
  }
  for (auto& p : before.Players)
    if (!room_.Player(p.ActorNumber) && stage_ == Stage::InRoom) Each([&](Callbacks& t) { t.OnPlayerLeftRoom(p); });
  for (auto& p : room_.Players)
    if (!before.Player(p.ActorNumber) && stage_ == Stage::InRoom) Each([&](Callbacks& t) { t.OnPlayerEnteredRoom(p); });
  if (auto changed = Changed(before.CustomProperties, room_.CustomProperties); !changed.empty() && stage_ == Stage::InRoom)
    Each([&](Callbacks& t) { t.OnRoomPropertiesUpdate(changed); });
  for (auto& p : room_.Players)
    if (auto* old = before.Player(p.ActorNumber))
      if (auto changed = Changed(old->CustomProperties, p.CustomProperties); !changed.empty() && stage_ == Stage::InRoom) {
        PlayerState copy = p;
        Each([&](Callbacks& t) { t.OnPlayerPropertiesUpdate(copy, changed); });
      }
  if (before.MasterClientId != room_.MasterClientId && stage_ == Stage::InRoom)
    if (auto* master = room_.Player(room_.MasterClientId)) {
      PlayerState copy = *master;
      Each([&](Callbacks& t) { t.OnMasterClientSwitched(copy); });
    }
}

void RoomClient::HandleEvent(const std::string& user, const std::string& to, const std::string& payload) {
  if (to != "all" && to != std::to_string(local_.ActorNumber)) return;
  json e = json::parse(payload, nullptr, false);
  if (!e.is_object() || !e.contains("c") || !e["c"].is_number_unsigned() || e["c"].get<uint64_t>() > 255) return;
  // The sender is the seated player of the topic's user (the broker vouches for the user).
  int actor = proto::IntOr(e, "a", 0);
  const PlayerState* sender = room_.Player(actor);
  if (!sender || sender->UserId != user) return;
  if (sender->ActorNumber == local_.ActorNumber) return;  // own events were delivered at once
  // Delivery is at least once: a repeated copy of an event is dropped.
  if (e.contains("n") && e["n"].is_number_unsigned()) {
    auto& seen = seenEvents_[user + "#" + std::to_string(actor)];  // a new seat starts afresh
    uint64_t n = e["n"].get<uint64_t>();
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) return;
    seen.push_back(n);
    if (seen.size() > 128) seen.pop_front();
  }
  uint8_t group = static_cast<uint8_t>(proto::IntOr(e, "g", 0));
  if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) return;
  PlayerState copy = *sender;
  DeliverEvent(static_cast<uint8_t>(e["c"].get<unsigned>()), e.value("d", json(nullptr)), &copy);
}

void RoomClient::DeliverEvent(uint8_t code, const json& d, const PlayerState* sender) {
  if (code == proto::kRpcEventCode) {
    if (!d.is_object()) return;
    auto it = views_.find(proto::IntOr(d, "v", 0));
    if (it == views_.end()) return;
    std::vector<Value> args;
    if (d.contains("args") && d["args"].is_array())
      for (auto& a : d["args"]) args.push_back(proto::FromJson(a).value_or(Value{}));
    auto handler = it->second;
    handler(d.value("m", ""), args, sender);
    return;
  }
  if (code == proto::kInstantiateEventCode) {
    if (!d.is_object() || !onInstantiate_) return;
    glm::vec3 p(0);
    glm::quat r(1, 0, 0, 0);
    float pv[3], rv[4];
    if (d.contains("p") && ReadFloats(d["p"], pv)) p = {pv[0], pv[1], pv[2]};
    if (d.contains("r") && ReadFloats(d["r"], rv)) r = glm::quat(rv[0], rv[1], rv[2], rv[3]);
    onInstantiate_(d.value("t", ""), p, r, static_cast<uint8_t>(proto::IntOr(d, "g", 0)), proto::IntOr(d, "v", 0), sender);
    return;
  }
  if (code == proto::kDestroyEventCode) {
    if (d.is_object() && onDestroy_) onDestroy_(proto::IntOr(d, "v", 0), sender);
    return;
  }
  EventData ev;
  ev.Code = code;
  ev.CustomData = proto::TableFromJson(d);
  ev.Sender = sender ? sender->ActorNumber : 0;
  Each([&](Callbacks& t) { t.OnEvent(ev); });
}

}  // namespace engine::rooms
