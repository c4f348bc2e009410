/*
 * Keeps one client's session with a room service that is reached over an MQTT broker, where a
 * keeper process hands out seats and publishes the room states. Calls such as JoinRoom send a JSON
 * request and move stage_ on; Service then polls the link, and Handle sorts each message by topic
 * into answers, lobby lists, room states and events. The keeper's room state replaces room_ as a
 * whole, and callbacks are derived by comparing it with the previous one. Service has to be called
 * regularly, since answers, timeouts and remote events are processed only there.
 */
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

// Merges changes into target, with null as the order to delete: {a: null, b: 2} applied to {a: 1}
// leaves {b: 2}. Changed writes its result in the same form.
void Apply(PropertyTable& target, const PropertyTable& changes) {
  for (auto& [k, v] : changes) {
    if (IsNull(v)) target.erase(k);
    else target[k] = v;
  }
}

// What differs between two tables, with removed keys as null.
PropertyTable Changed(const PropertyTable& before, const PropertyTable& after) {
  // For example, before {a: 1, b: 2} and after {a: 1, c: 3} give {c: 3, b: null}. An empty result
  // means nothing changed, and HandleRoomState then calls no callback.
  PropertyTable out;
  for (auto& [k, v] : after)
    if (auto it = before.find(k); it == before.end() || it->second != v) out[k] = v;
  for (auto& [k, v] : before)
    if (!after.count(k)) out[k] = Value{};
  return out;
}

// Two random numbers are printed as eight hex digits each, padded with zeros, so the text has 16
// characters and the buffer needs 17 with the closing zero byte.
std::string RandomHex() {
  std::random_device rd;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
  return buf;
}

json ArgsJson(const std::vector<Value>& args) {
  json out = json::array();
  for (auto& a : args) out.push_back(proto::ToJson(a));
  return out;
}
}  // namespace

// Checks only the form of the name and looks nothing up. The slash is refused, so a whole URL does
// not pass as a host. The bytes are compared as unsigned char because a signed char above 0x7f
// would be negative and fall under the control-character test.
bool ValidBrokerHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  return std::none_of(host.begin(), host.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f || c == '/'; });
}

// Returns an empty string on success and otherwise the error text. Keys that are absent keep the
// value that out came in with, so the caller can fill in defaults first.
std::string LoadClientSettings(const std::string& path, ClientSettings& out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  // Parsing with exceptions turned off yields a discarded value for bad or empty input, and that
  // fails the object test on the next line.
  json j = json::parse(in, nullptr, false);
  if (!j.is_object()) return path + " is not a JSON object";
  // All changes go into a copy that is moved to out at the very end, so a file that fails halfway
  // leaves the caller's settings untouched.
  ClientSettings next = out;
  // A value of the wrong type is passed over like an absent one and the field keeps what it had.
  auto text = [&](const json& from, const char* key, std::string& field) {
    if (from.contains(key) && from[key].is_string()) field = from[key].get<std::string>();
  };
  // Returns false only for an integer out of range; an absent or non-integer port returns true and
  // leaves the field alone. The value is read as 64 bits so that a number such as 4294967297 is
  // refused instead of being cut down to 1.
  auto port = [](const json& from, int& field) {
    if (!from.contains("port") || !from["port"].is_number_integer()) return true;
    const auto p = from["port"].get<int64_t>();
    if (p < 1 || p > 65535) return false;
    field = static_cast<int>(p);
    return true;
  };
  text(j, "host", next.broker.host);
  text(j, "username", next.broker.username);
  text(j, "password", next.broker.password);
  text(j, "app", next.app);
  text(j, "version", next.version);
  text(j, "region", next.region);
  if (!port(j, next.broker.port)) return path + ": the port is not between 1 and 65535";
  // This checks the host that results from the merge, so an empty or malformed default fails here
  // too when the file names no host.
  if (!ValidBrokerHost(next.broker.host)) return path + ": the host is not a host name";
  // The library takes no keep-alive under 5 s.
  if (j.contains("keepAlive") && j["keepAlive"].is_number_integer())
    next.broker.keepAliveSeconds = static_cast<int>(std::clamp<int64_t>(j["keepAlive"].get<int64_t>(), 5, 600));
  // A list in the file replaces the former nodes entirely, and an empty list removes them, after
  // which RegionNodes falls back to the single broker host.
  if (j.contains("nodes")) {
    if (!j["nodes"].is_array()) return path + ": nodes is not a list";
    next.nodes.clear();
    for (size_t i = 0; i < j["nodes"].size(); ++i) {
      const json& n = j["nodes"][i];
      // Nodes are counted from 1 in the messages: the entry at index 0 is reported as node 1.
      const std::string where = path + ": node " + std::to_string(i + 1);
      // Host and port are required here because the helpers below would silently keep the defaults
      // of BrokerNode for a missing field.
      if (!n.is_object() || !n.contains("host") || !n["host"].is_string() || !n.contains("port") || !n["port"].is_number_integer())
        return where + " needs a host and a port";
      BrokerNode node;
      text(n, "host", node.host);
      text(n, "region", node.region);
      if (!port(n, node.port)) return where + ": the port is not between 1 and 65535";
      if (!ValidBrokerHost(node.host)) return where + ": the host is not a host name";
      next.nodes.push_back(std::move(node));
    }
  }
  out = std::move(next);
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

// The pointer leads into Players, so it holds only until that list is changed or replaced. Returns
// null when nobody has the seat; callers use that as the test for whether an actor is in the room.
const PlayerState* RoomState::Player(int actor) const {
  for (auto& p : Players)
    if (p.ActorNumber == actor) return &p;
  return nullptr;
}

RoomClient::RoomClient(ClientSettings settings) : settings_(std::move(settings)) { local_.IsLocal = true; }

// The targets are cleared first so that no callback can run during destruction. The retained "0"
// is published by hand because an MQTT broker sends the will only when a connection ends without a
// proper disconnect.
RoomClient::~RoomClient() {
  targets_.clear();
  if (link_.running()) {
    link_.Publish(StatusTopic(), "0", 1, true);
    link_.Stop();
  }
}

std::string RoomClient::Root() const { return proto::Root(settings_.app, settings_.version, settings_.region); }
std::string RoomClient::StatusTopic() const { return proto::PlayerStatusTopic(Root(), settings_.broker.username, conn_); }

// Calls f on each target registered at the start, working from a copy because a callback may add
// or remove targets. The second lookup skips a target removed during the round: if the first of
// three removes the second, only the first and third are called. One added meanwhile waits for the
// next round.
template <class F>
void RoomClient::Each(F&& f) {
  auto snapshot = targets_;
  for (auto* t : snapshot)
    if (std::find(targets_.begin(), targets_.end(), t) != targets_.end()) f(*t);
}

// Null and already registered targets are ignored, so nobody is called twice for one event. The
// list holds plain pointers and owns nothing: a target has to be removed before it is destroyed.
void RoomClient::AddCallbackTarget(Callbacks* target) {
  if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}
void RoomClient::RemoveCallbackTarget(Callbacks* target) {
  targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

// True only after the keeper has reported itself up; an open broker connection alone still counts
// as Connecting.
bool RoomClient::IsConnected() const {
  return stage_ != Stage::Disconnected && stage_ != Stage::Connecting;
}

// Without a node list the configured broker serves every region. Otherwise nodes of the exact
// region win, and those with an empty region are used only if there are none: for "eu", nodes {eu,
// "", us} give just the eu one, while for "asia" they give the one without a region. An empty
// result means that the region is not served.
std::vector<BrokerNode> RoomClient::RegionNodes(const std::string& region) const {
  if (settings_.nodes.empty()) return {BrokerNode{settings_.broker.host, settings_.broker.port, {}}};
  std::vector<BrokerNode> own, any;
  for (auto& n : settings_.nodes) {
    if (n.region == region) own.push_back(n);
    else if (n.region.empty()) any.push_back(n);
  }
  return own.empty() ? any : own;
}

// Only starts the connection: true means that the attempt is under way, and success or failure
// arrives later through callbacks from Service.
bool RoomClient::ConnectUsingSettings() {
  if (stage_ != Stage::Disconnected) return false;
  if (settings_.broker.username.empty()) {
    // The flag keeps a caller that retries regularly from filling the log with the same line.
    if (!warnedNoUser_) Log::Info("rooms: no broker user is set up: shared sessions stay off");
    warnedNoUser_ = true;
    return false;
  }
  const auto nodes = RegionNodes(settings_.region);
  if (nodes.empty()) {
    Log::Warning("rooms: no node of the room service serves the region " + settings_.region);
    return false;
  }
  // The turn among the nodes belongs to one region, so a change of region starts again at the
  // first node. LostLink moves nextNode_ on and the remainder wraps it: with 3 nodes, a value of 4
  // picks index 1.
  if (nodesRegion_ != settings_.region) nextNode_ = 0;
  nodesRegion_ = settings_.region;
  node_ = nodes[nextNode_ % nodes.size()];
  // The chosen node is written into the broker settings because link_.Start takes its address from
  // there.
  settings_.broker.host = node_.host;
  settings_.broker.port = node_.port;
  stage_ = Stage::Connecting;
  greeted_ = false;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  local_.UserId = settings_.broker.username;
  // The connection's own mark: its will removes only the seats it took. The client id is
  // another secret number, so nobody who reads room states can take this connection over.
  conn_ = RandomHex();
  keeperDown_ = false;
  sentWhileDown_.clear();
  // StatusTopic contains conn_, so the new mark has to be drawn before the will is built. The will
  // is the same retained "0" that an orderly disconnect publishes.
  MqttConnection::Will will{StatusTopic(), "0", 1, true};
  link_.Start(settings_.broker, settings_.broker.username + "-" + RandomHex(), will);
  return true;
}

bool RoomClient::ConnectToRegion(const std::string& region) {
  if (stage_ != Stage::Disconnected) return false;
  if (RegionNodes(region).empty()) {
    Log::Warning("rooms: no node of the room service serves the region " + region);
    return false;
  }
  // The region is stored only once a node is known to serve it, so a refused call leaves the
  // earlier setting in force.
  settings_.region = region;
  return ConnectUsingSettings();
}

// The status goes out before the link is stopped, since nothing can be published afterwards.
// OnDisconnected is called before this method returns.
void RoomClient::Disconnect() {
  if (stage_ == Stage::Disconnected) return;
  link_.Publish(StatusTopic(), "0", 1, true);
  link_.Stop();
  LostLink(DisconnectCause::DisconnectByClientLogic);
}

// Common end of every connection, whether asked for, refused, broken or timed out. All session
// state is reset before the callbacks run, so OnDisconnected may itself call ConnectUsingSettings
// and find the stage at Disconnected.
void RoomClient::LostLink(DisconnectCause cause) {
  link_.Stop();
  // A node that went, refused or had no keeper: the next connect tries the next one. A
  // disconnect asked for keeps the node.
  if (cause != DisconnectCause::DisconnectByClientLogic) ++nextNode_;
  stage_ = Stage::Disconnected;
  roomList_.clear();
  room_ = {};
  haveRoomState_ = false;
  local_.ActorNumber = 0;
  local_.IsMasterClient = false;
  awaitedId_ = 0;
  Each([&](Callbacks& t) { t.OnDisconnected(cause); });
}

// Tells whether something is still expected from the keeper. A lobby whose first list has not come
// counts as pending too, though Service takes no action when the deadline passes in that case.
bool RoomClient::HasPendingWork() const {
  return stage_ == Stage::Connecting || stage_ == Stage::JoiningLobby || stage_ == Stage::Joining ||
         stage_ == Stage::Leaving || (stage_ == Stage::InLobby && !listSeen_);
}

// Adds a rising id, by which HandleAnswer matches the reply, and conn_, which names the connection
// that asks. The final text stays in lastRequest_ so that callers waiting for an answer can keep
// it for an unchanged resend.
bool RoomClient::SendRequest(json request) {
  request["id"] = ++requestId_;
  request["conn"] = conn_;
  lastRequest_ = proto::Dump(request);
  // What goes out while the keeper is down goes again, in order, when it is back.
  if (keeperDown_ && sentWhileDown_.size() < 64) sentWhileDown_.push_back(lastRequest_);
  return link_.Publish(proto::RequestTopic(Root(), settings_.broker.username), lastRequest_, 1, false);
}

bool RoomClient::JoinLobby() {
  if (stage_ != Stage::OnMaster) return false;
  // The subscription's message id is kept because the stage becomes InLobby only when the broker
  // acknowledges exactly this one.
  lobbyMid_ = link_.Subscribe(proto::LobbyTopic(Root()), 1);
  listSeen_ = false;
  if (lobbyMid_ < 0) return false;
  stage_ = Stage::JoiningLobby;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

// True means only that the request went out. The result comes as OnCreatedRoom followed by
// OnJoinedRoom, or as OnCreateRoomFailed. The local nickname and properties travel along, so they
// are in place from the first room state on.
bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  if ((stage_ != Stage::OnMaster && stage_ != Stage::InLobby) || !proto::ValidRoomName(name)) return false;
  json r{{"op", proto::kCreate}, {"room", name}, {"props", proto::ToJson(options.CustomRoomProperties)},
         {"lobbyKeys", options.CustomRoomPropertiesForLobby}, {"max", options.MaxPlayers},
         {"nick", local_.NickName}, {"playerProps", proto::ToJson(local_.CustomProperties)}};
  // The room's events are heard from before the seat is taken (the broker handles the
  // subscription first), so that none sent to the newcomer on its arrival is lost.
  link_.Subscribe(proto::RelayedEventTopic(Root(), name, "all"), 1);
  // Events held back for an earlier attempt belong to another room or seat and must not be
  // replayed into this one.
  early_.clear();
  if (!SendRequest(r)) return false;
  awaitedId_ = requestId_;
  awaitedRequest_ = lastRequest_;
  // This has to be read before stage_ is overwritten, because EnterRoomFailed uses it to return to
  // the lobby or to the master stage.
  fromLobby_ = stage_ == Stage::InLobby;
  stage_ = Stage::Joining;
  joining_ = name;
  creating_ = true;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

// Follows the same path as CreateRoom up to the answer; creating_ alone decides later which
// callbacks report the outcome.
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
  awaitedRequest_ = lastRequest_;
  fromLobby_ = stage_ == Stage::InLobby;
  stage_ = Stage::Joining;
  joining_ = name;
  creating_ = false;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

// The argument has no effect. The subscriptions end at once, while room_ and the actor number stay
// until the keeper answers or the deadline passes; LeftRoomLocally then clears them.
bool RoomClient::LeaveRoom(bool) {
  if (stage_ != Stage::InRoom) return false;
  if (!SendRequest({{"op", proto::kLeave}, {"room", room_.Name}})) return false;
  awaitedId_ = requestId_;
  awaitedRequest_ = lastRequest_;
  link_.Unsubscribe(proto::RoomTopic(Root(), room_.Name));
  link_.Unsubscribe(proto::RelayedEventTopic(Root(), room_.Name, "all"));
  link_.Unsubscribe(proto::RelayedEventTopic(Root(), room_.Name, std::to_string(local_.ActorNumber)));
  stage_ = Stage::Leaving;
  deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  return true;
}

// Reached by the answer to a leave, by its timeout, and by a room state that no longer seats this
// player. Registered views and interest groups are not touched and carry over to the next room.
void RoomClient::LeftRoomLocally() {
  stage_ = Stage::OnMaster;
  seenEvents_.clear();
  room_ = {};
  haveRoomState_ = false;
  local_.ActorNumber = 0;
  local_.IsMasterClient = false;
  Each([](Callbacks& t) { t.OnLeftRoom(); });
  // The stage is checked again because an OnLeftRoom callback may already have started another
  // join or disconnected.
  if (stage_ == Stage::OnMaster) Each([](Callbacks& t) { t.OnConnectedToMaster(); });
}

// The local table changes at once, even if sending then fails. Outside a room nothing is sent and
// true is returned: the next create or join carries the whole table. A null takeover key is let
// through, so a player can give a takeover back.
bool RoomClient::SetLocalPlayerProperties(const PropertyTable& props) {
  PropertyTable own = props;
  // A temporary takeover is granted by the master client, never taken.
  if (auto it = own.find(proto::kTempTakeoverKey); it != own.end() && !std::holds_alternative<std::monostate>(it->second))
    own.erase(it);
  Apply(local_.CustomProperties, own);
  if (stage_ != Stage::InRoom) return true;
  return SendRequest({{"op", proto::kSetPlayerProps}, {"room", room_.Name}, {"props", proto::ToJson(own)}});
}

// Needs the master role, a seated target and a target other than this player. The grant itself
// shows up later as a property in the keeper's room state.
bool RoomClient::GrantTempTakeover(int actor, bool granted) {
  if (!IsMasterClient() || !room_.Player(actor) || actor == local_.ActorNumber) return false;
  return SendRequest({{"op", proto::kGrantTakeover}, {"room", room_.Name}, {"actor", actor}, {"on", granted}});
}

// In a room the name travels as a property request with an empty table, so no property changes
// with it.
void RoomClient::SetNickName(const std::string& nick) {
  local_.NickName = nick;
  if (stage_ == Stage::InRoom)
    SendRequest({{"op", proto::kSetPlayerProps}, {"room", room_.Name}, {"props", json::object()}, {"nick", nick}});
}

// Nothing changes locally here. room_ follows when the keeper publishes a new state, and
// OnRoomPropertiesUpdate is called then for the requesting client as well. A null value asks for
// the key to be removed.
bool RoomClient::SetRoomProperties(const PropertyTable& props) {
  if (stage_ != Stage::InRoom) return false;
  return SendRequest({{"op", proto::kSetRoomProps}, {"room", room_.Name}, {"props", proto::ToJson(props)}});
}

bool RoomClient::SetMasterClient(int actor) {
  if (stage_ != Stage::InRoom || !room_.Player(actor)) return false;
  return SendRequest({{"op", proto::kSetMaster}, {"room", room_.Name}, {"actor", actor}});
}

// Groups filter only incoming events and are not sent anywhere. Disabling comes first, so a group
// named in both lists ends up enabled.
void RoomClient::SetInterestGroups(const std::vector<uint8_t>& enable, const std::vector<uint8_t>& disable) {
  for (auto g : disable) groups_.erase(std::remove(groups_.begin(), groups_.end(), g), groups_.end());
  for (auto g : enable)
    if (std::find(groups_.begin(), groups_.end(), g) == groups_.end()) groups_.push_back(g);
}

// The serial n lets receivers recognize repeated copies; it rises even when the event is then too
// large to send. The limit applies to the whole encoded message, not just to data. Reliable events
// use MQTT delivery at least once, the others at most once.
bool RoomClient::PublishEvent(uint8_t code, const json& data, const std::string& to, uint8_t group, bool reliable) {
  json e{{"c", code}, {"a", local_.ActorNumber}, {"d", data}, {"g", group}, {"n", ++eventSerial_}};
  std::string text = proto::Dump(e);
  if (text.size() > proto::kMaxMessageBytes) {
    Log::Warning("rooms: an event over the size limit is not sent");
    return false;
  }
  return link_.Publish(proto::EventTopic(Root(), settings_.broker.username, room_.Name, to), text, reliable ? 1 : 0, false);
}

// Sends to everyone's topic or to the master's own. An event that this client raises is handed to
// its callbacks directly, never from the relayed copy, which HandleEvent drops.
bool RoomClient::RaiseEvent(uint8_t code, const PropertyTable& data, const RaiseEventOptions& options, bool reliable) {
  if (stage_ != Stage::InRoom) return false;
  json d = proto::ToJson(data);
  std::string to = "all";
  if (options.Receivers == ReceiverGroup::MasterClient) {
    // A master client addressing the master needs no network: the event is delivered on the spot,
    // and the caching option is not looked at on this path.
    if (room_.MasterClientId == local_.ActorNumber) {
      DeliverEvent(code, d, room_.Player(local_.ActorNumber));
      return true;
    }
    to = std::to_string(room_.MasterClientId);
  }
  // Publishing comes first, so an event that could not be sent is neither cached nor delivered
  // locally.
  if (!PublishEvent(code, d, to, options.InterestGroup, reliable)) return false;
  if (options.CachingOption == EventCaching::AddToRoomCache)
    SendRequest({{"op", proto::kCacheEvent}, {"room", room_.Name}, {"c", code}, {"d", d}, {"g", options.InterestGroup}});
  if (options.Receivers == ReceiverGroup::All) DeliverEvent(code, d, room_.Player(local_.ActorNumber));
  return true;
}

void RoomClient::RegisterView(int viewId, RpcHandler handler) { views_[viewId] = std::move(handler); }
void RoomClient::UnregisterView(int viewId) { views_.erase(viewId); }

// Travels as an ordinary event with a reserved code, routed like RaiseEvent but without caching.
// Each receiver finds the handler by view id, so both sides must have registered the same number.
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

// Returns the new view id, or 0 if nothing was created. The local object also comes from
// DeliverEvent, so the instantiate handler runs here before the id is returned.
int RoomClient::Instantiate(const std::string& templateName, const glm::vec3& p, const glm::quat& r, uint8_t group,
                            EventCaching caching) {
  if (stage_ != Stage::InRoom) return 0;
  // View ids of instantiated objects: the owner's actor number times 1000 plus a serial.
  int viewId = local_.ActorNumber * 1000 + (nextViewSerial_++ % 1000);
  // The rotation is written with w first, and DeliverEvent reads it in the same order.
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

// Handles what has arrived and only then looks at the deadline, so an answer already waiting in
// the link still counts even if this call comes late.
void RoomClient::Service() {
  for (auto& in : link_.Poll()) {
    try {
      Handle(in);
    } catch (const std::exception& e) {
      // A peer's message this client cannot take is dropped; the others go on.
      Log::Warning(std::string("rooms: dropped a message that could not be handled: ") + e.what());
    }
  }
  // While the keeper is down a request waits for it to come back rather than timing out.
  if (keeperDown_ && stage_ != Stage::Connecting) deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  if (HasPendingWork() && std::chrono::steady_clock::now() > deadline_) {
    switch (stage_) {
      case Stage::Connecting:
      case Stage::JoiningLobby:
        Log::Warning("rooms: the room keeper did not answer");
        // The link is about to be stopped in an orderly way, in which case the broker would not
        // send the will, so the status is published here.
        link_.Publish(StatusTopic(), "0", 1, true);
        LostLink(DisconnectCause::ServerTimeout);
        break;
      case Stage::Joining:
        EnterRoomFailed(-1, "no answer from the room keeper");
        break;
      case Stage::Leaving:
        // A leave is completed even without an answer, so the player is not held in a room it has
        // already unsubscribed from.
        LeftRoomLocally();
        break;
      default:
        break;
    }
  }
}

// Link notices are dealt with in the switch; only messages go on to the topic checks. Those run in
// a fixed order and each returns, so a message is handled by one branch at most.
void RoomClient::Handle(const MqttConnection::Incoming& in) {
  switch (in.kind) {
    case Kind::ConnectFailed:
      // Notices that arrive after the connection was given up are ignored; otherwise
      // OnDisconnected would be called twice and nextNode_ would skip a node.
      if (stage_ == Stage::Disconnected) return;
      Log::Warning(std::string("rooms: cannot connect to the broker: ") +
                   (in.code == 4 || in.code == 5 ? "refused" : MqttConnection::ErrorText(in.code)));
      LostLink(in.code == 4 || in.code == 5 ? DisconnectCause::AuthenticationFailed : DisconnectCause::ExceptionOnConnect);
      return;
    case Kind::Disconnected:
      if (stage_ == Stage::Disconnected) return;
      LostLink(DisconnectCause::Exception);
      return;
    // The stage stays at Connecting here: the broker is reached, but the session begins only when
    // the keeper's status topic says "1".
    case Kind::Connected:
      // Its own connection's answers, and those the keeper could give to no connection.
      link_.Subscribe(proto::AnswerTopic(Root(), settings_.broker.username, conn_), 1);
      link_.Subscribe(proto::AnswerTopic(Root(), settings_.broker.username), 1);
      link_.Subscribe(proto::KeeperStatusTopic(Root()), 1);
      link_.Publish(StatusTopic(), "1", 1, true);
      return;
    case Kind::Subscribed:
      // Other subscriptions are acknowledged too, hence the comparison of the message id.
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
    // While connecting, a "0" is left alone so that the deadline runs out and the next attempt
    // tries another node. Later on it only marks the keeper as down, and the session is kept.
    if (in.payload == "0" && stage_ != Stage::Connecting) {
      if (!keeperDown_) Log::Warning("rooms: the room keeper is down; waiting for it");
      keeperDown_ = true;
    } else if (in.payload == "1" && keeperDown_) {
      // Back: what it may have missed is asked again (a repeated join keeps its seat).
      keeperDown_ = false;
      auto again = std::move(sentWhileDown_);
      sentWhileDown_.clear();
      // A create, join or leave sent just before the keeper went down is not in the queue, so it
      // is put in front. The stored text keeps its id, and the answer still matches awaitedId_.
      if (awaitedId_ != 0 && !awaitedRequest_.empty() && std::find(again.begin(), again.end(), awaitedRequest_) == again.end())
        again.insert(again.begin(), awaitedRequest_);
      for (auto& request : again) link_.Publish(proto::RequestTopic(Root(), settings_.broker.username), request, 1, false);
    }
    if (in.payload == "1" && stage_ == Stage::Connecting && !greeted_) {
      // The keeper may repeat its "1"; the flag and the stage let only the first one in a
      // connection trigger the greeting callbacks.
      greeted_ = true;
      stage_ = Stage::OnMaster;
      Each([](Callbacks& t) { t.OnConnected(); });
      if (stage_ == Stage::OnMaster) Each([](Callbacks& t) { t.OnConnectedToMaster(); });
    }
    return;
  }
  if (in.topic == proto::AnswerTopic(root, settings_.broker.username, conn_) ||
      in.topic == proto::AnswerTopic(root, settings_.broker.username)) {
    if (auto a = proto::ParseMessage(in.payload); a && a->is_object()) HandleAnswer(*a);
    return;
  }
  if (in.topic == proto::LobbyTopic(root)) {
    HandleLobby(in.payload);
    return;
  }
  if ((stage_ == Stage::Joining || stage_ == Stage::InRoom) && in.topic == proto::RoomTopic(root, stage_ == Stage::InRoom ? room_.Name : joining_)) {
    // A retained message is the broker's stored copy, sent on subscribing. Once a live state has
    // come it can only be as old or older, so it must not overwrite room_.
    if (in.retain && liveRoomState_) return;
    if (!in.retain) liveRoomState_ = true;
    HandleRoomState(in.payload);
    return;
  }
  if (stage_ == Stage::Joining && !joining_.empty()) {
    // Events of the room being entered wait for the seat.
    const std::string prefix = proto::RelayedEventTopic(root, joining_, "");
    // At most 256 events are held; further ones are dropped. HandleRoomState replays them through
    // Handle once the seat is confirmed.
    if (in.topic.compare(0, prefix.size(), prefix) == 0 && early_.size() < 256) early_.push_back(in);
    return;
  }
  if (stage_ == Stage::InRoom) {
    // The keeper's relay: it names the sender's user, which the broker vouched for.
    const std::string prefix = proto::RelayedEventTopic(root, room_.Name, "");
    // What remains of the topic after the prefix is the addressee, either "all" or an actor
    // number.
    if (in.topic.compare(0, prefix.size(), prefix) == 0) HandleEvent(in.topic.substr(prefix.size()), in.payload);
  }
}

// A missing id reads as 0 and a missing code as -1, so an incomplete answer can neither match a
// waiting request nor pass as a success.
void RoomClient::HandleAnswer(const json& a) {
  int id = proto::IntField(a, "id").value_or(0);
  int code = proto::IntField(a, "code").value_or(-1);
  std::string op = proto::TextField(a, "op").value_or("");
  // Property, cache and event requests are not waited for, so their answers end up here and only
  // refusals are logged. So does an answer that comes after its request has timed out.
  if (id != awaitedId_ || id == 0) {
    if (code == proto::kRateLimited) Log::Warning("rooms: the room keeper is limiting this device's " + std::string(op == "event" ? "events" : "requests"));
    else if (code != proto::kOk)
      Log::Warning("rooms: the room keeper refused " + (op.empty() ? std::string("a message") : op) + " (" + std::to_string(code) +
                   " " + proto::TextField(a, "msg").value_or("") + ")");
    return;
  }
  // Cleared before anything else, so a second delivery of the same answer is no longer taken as
  // the awaited one.
  awaitedId_ = 0;
  if (stage_ == Stage::Joining && (op == proto::kCreate || op == proto::kJoin)) {
    if (code != proto::kOk) {
      EnterRoomFailed(code, proto::TextField(a, "msg").value_or(""));
      return;
    }
    // A granted seat does not finish the join. The actor number is kept aside and the stage stays
    // at Joining until a room state lists this player, for which the deadline starts anew.
    pendingActor_ = proto::IntField(a, "actor").value_or(0);
    // Reset before subscribing, so that the retained state of the new room is accepted as its
    // first one.
    liveRoomState_ = false;
    link_.Subscribe(proto::RoomTopic(Root(), joining_), 1);
    link_.Subscribe(proto::RelayedEventTopic(Root(), joining_, "all"), 1);
    link_.Subscribe(proto::RelayedEventTopic(Root(), joining_, std::to_string(pendingActor_)), 1);
    deadline_ = std::chrono::steady_clock::now() + settings_.answerTimeout;
  } else if (stage_ == Stage::Leaving && op == proto::kLeave) {
    LeftRoomLocally();
  }
}

// The code is the keeper's own, or -1 if no answer came in time. The stage and awaitedId_ are
// reset before the callbacks, so a failure callback may start the next create or join right away.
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

// Each message carries the full list, while callbacks also learn what vanished: after {A, B}, a
// list {B, C} is reported as B, C and A flagged as removed. A malformed message changes nothing.
void RoomClient::HandleLobby(const std::string& payload) {
  auto parsed = proto::ParseMessage(payload, proto::kMaxPacketBytes);
  if (!parsed || !parsed->is_object() || !parsed->contains("rooms") || !(*parsed)["rooms"].is_array()) return;
  std::vector<RoomInfo> list;
  for (auto& r : (*parsed)["rooms"]) {
    auto name = proto::TextField(r, "name");
    if (!name) continue;
    RoomInfo info;
    info.Name = *name;
    info.IsOpen = proto::BoolField(r, "open").value_or(true);
    info.PlayerCount = proto::IntField(r, "players").value_or(0);
    info.MaxPlayers = proto::IntField(r, "max").value_or(0);
    if (r.contains("props")) info.CustomProperties = proto::TableFromJson(r["props"]);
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
  // The list is stored without the removed rooms, so each disappearance is reported only once. If
  // the subscription is not yet acknowledged, the Subscribed case passes the stored list on.
  roomList_ = list;
  listSeen_ = true;
  if (stage_ == Stage::InLobby) Each([&](Callbacks& t) { t.OnRoomListUpdate(update); });
}

// Builds the complete new state first and then takes one of three ways: finish a join, notice that
// the seat is gone, or replace room_ and report the differences.
void RoomClient::HandleRoomState(const std::string& payload) {
  // An empty retained state is a room gone; an unreadable one counts as the same.
  json j = proto::ParseMessage(payload, proto::kMaxPacketBytes).value_or(json(nullptr));
  RoomState next;
  bool present = false;
  if (j.is_object()) {
    next.Name = proto::TextField(j, "name").value_or("");
    next.IsOpen = proto::BoolField(j, "open").value_or(true);
    next.MaxPlayers = proto::IntField(j, "max").value_or(0);
    next.MasterClientId = proto::IntField(j, "master").value_or(0);
    if (j.contains("props")) next.CustomProperties = proto::TableFromJson(j["props"]);
    if (j.contains("lobbyKeys") && j["lobbyKeys"].is_array())
      for (auto& k : j["lobbyKeys"])
        if (k.is_string()) next.LobbyKeys.push_back(k.get<std::string>());
    if (j.contains("players") && j["players"].is_array())
      for (auto& p : j["players"]) {
        auto actor = proto::IntField(p, "actor");
        auto user = proto::TextField(p, "user");
        // An entry without an actor number or user cannot be tied to anyone and is skipped; the
        // rest of the list still counts.
        if (!actor || !user) continue;
        PlayerState ps;
        ps.ActorNumber = *actor;
        ps.UserId = *user;
        ps.NickName = proto::TextField(p, "nick").value_or("");
        if (p.contains("props")) ps.CustomProperties = proto::TableFromJson(p["props"]);
        ps.IsMasterClient = ps.ActorNumber == next.MasterClientId;
        // During a join local_.ActorNumber is still 0, so the seat granted in the answer is
        // compared instead. The user must match as well, or a seat number given to somebody else
        // would pass for this player.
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
    // Room, actor number and stage are all set before the callbacks, so OnCreatedRoom and
    // OnJoinedRoom can already send events or properties.
    stage_ = Stage::InRoom;
    link_.Unsubscribe(proto::LobbyTopic(Root()));
    roomList_.clear();
    bool created = creating_;
    joining_.clear();
    if (created) Each([](Callbacks& t) { t.OnCreatedRoom(); });
    if (stage_ == Stage::InRoom) Each([](Callbacks& t) { t.OnJoinedRoom(); });
    auto early = std::move(early_);
    early_.clear();
    // The stage is tested for each event, since any of them may lead a callback to leave the room.
    for (auto& e : early)
      if (stage_ == Stage::InRoom) Handle(e);
    // The room's cached events, oldest first, for this newcomer.
    if (stage_ == Stage::InRoom && j.contains("cache") && j["cache"].is_array())
      for (auto& e : j["cache"]) {
        auto event = proto::ReadEvent(e);
        // Cached events from this client's own actor number are skipped, and the stage is checked
        // again because delivering one may end the stay in the room.
        if (!event || event->actor == local_.ActorNumber || stage_ != Stage::InRoom) continue;
        if (std::find(groups_.begin(), groups_.end(), event->group) == groups_.end()) continue;
        DeliverEvent(event->code, event->data, room_.Player(event->actor));
      }
    return;
  }
  if (!present) {
    // The keeper no longer seats this player (it was dropped, or the room went away).
    LeftRoomLocally();
    return;
  }
  // The old state is set aside and room_ replaced before any callback, so callbacks reading the
  // room see the new one. The order is fixed: players who left, players who entered, room
  // properties, player properties, then the master.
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
  // Players who have just entered have no earlier entry and are passed over; OnPlayerEnteredRoom
  // has already given their properties.
  for (auto& p : room_.Players)
    if (auto* old = before.Player(p.ActorNumber))
      if (auto changed = Changed(old->CustomProperties, p.CustomProperties); !changed.empty() && stage_ == Stage::InRoom) {
        // A callback may disconnect and thereby empty room_, so it is given a copy instead of a
        // reference into the player list.
        PlayerState copy = p;
        Each([&](Callbacks& t) { t.OnPlayerPropertiesUpdate(copy, changed); });
      }
  if (before.MasterClientId != room_.MasterClientId && stage_ == Stage::InRoom)
    if (auto* master = room_.Player(room_.MasterClientId)) {
      PlayerState copy = *master;
      Each([&](Callbacks& t) { t.OnMasterClientSwitched(copy); });
    }
}

// Filters a relayed event in steps, and it has to pass them all before DeliverEvent: addressee,
// form, sender's seat, own echo, repetition and interest group.
void RoomClient::HandleEvent(const std::string& to, const std::string& payload) {
  if (to != "all" && to != std::to_string(local_.ActorNumber)) return;
  auto e = proto::ParseMessage(payload, proto::kMaxMessageBytes + 1024);  // the keeper adds the sender's user
  auto user = e ? proto::TextField(*e, "u") : std::nullopt;
  auto event = e && user ? proto::ReadEvent(*e) : std::nullopt;
  if (!event) {
    Log::Warning("rooms: dropped a malformed event");
    return;
  }
  // The sender is the seated player of the keeper's user (the broker vouches for the user).
  const PlayerState* sender = room_.Player(event->actor);
  // The actor number is the sender's own claim. It counts only if the user named by the keeper
  // holds that seat, so one player cannot send under another's number.
  if (!sender || sender->UserId != *user) return;
  if (sender->ActorNumber == local_.ActorNumber) return;  // own events were delivered at once
  // Delivery is at least once: a repeated copy of an event is dropped.
  if (event->serial != 0) {
    auto& seen = seenEvents_[*user + "#" + std::to_string(event->actor)];  // a new seat starts afresh
    if (std::find(seen.begin(), seen.end(), event->serial) != seen.end()) return;
    seen.push_back(event->serial);
    if (seen.size() > 128) seen.pop_front();
  }
  if (std::find(groups_.begin(), groups_.end(), event->group) == groups_.end()) return;
  // The sender is copied because a handler may disconnect and clear room_ while it is still using
  // the pointer.
  PlayerState copy = *sender;
  DeliverEvent(event->code, event->data, &copy);
}

// Last step for local, relayed and cached events alike. The three reserved codes go to view or
// object handlers and never reach OnEvent; every other code goes to all callback targets. The
// sender may be null, for instance for a cached event whose author has left.
void RoomClient::DeliverEvent(uint8_t code, const json& d, const PlayerState* sender) {
  // The data's form, for the client's own codes too when raised by hand.
  if (!proto::ReadEvent(json{{"c", code}, {"a", 0}, {"d", d}})) return;
  if (code == proto::kRpcEventCode) {
    auto it = views_.find(proto::IntField(d, "v").value_or(0));
    if (it == views_.end()) return;
    std::vector<Value> args;
    // An argument that cannot be read becomes null instead of being left out, so the later ones
    // keep their positions.
    for (auto& a : d["args"]) args.push_back(proto::FromJson(a).value_or(Value{}));
    // The handler is copied because it may unregister its own view, which would destroy the
    // function while it runs.
    auto handler = it->second;
    handler(proto::TextField(d, "m").value_or(""), args, sender);
    return;
  }
  if (code == proto::kInstantiateEventCode) {
    if (!onInstantiate_) return;
    const auto& p = d["p"];
    const auto& r = d["r"];
    glm::vec3 position(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    glm::quat rotation(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>());
    onInstantiate_(proto::TextField(d, "t").value_or(""), position, rotation, proto::ByteField(d, "g").value_or(0),
                   proto::IntField(d, "v").value_or(0), sender);
    return;
  }
  if (code == proto::kDestroyEventCode) {
    if (onDestroy_) onDestroy_(proto::IntField(d, "v").value_or(0), sender);
    return;
  }
  EventData ev;
  ev.Code = code;
  ev.CustomData = proto::TableFromJson(d);
  // Actor 0 stands for a sender who is no longer seated.
  ev.Sender = sender ? sender->ActorNumber : 0;
  Each([&](Callbacks& t) { t.OnEvent(ev); });
}

}  // namespace engine::rooms
