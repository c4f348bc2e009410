/*
 * A static front for one process-wide room client, with a snapshot of the room and local player
 * that the app can read at any time. Client creates it on first use and registers the mirror,
 * whose callbacks copy the client's state into g_room and g_localPlayer. Calls that set something
 * up go through Client; queries and teardown test g_client and give false, zero or nothing when
 * there is none. A room injected with SetRoom takes precedence over the live one. Service has to
 * be called regularly, by hand or through InstallFramePump, for traffic to move.
 */
#include "NetworkService/NetworkService.h"

#include <deque>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace Networking {

// Lets the mirror replace a player's whole property table directly. Going through
// SetCustomProperty would, for the local player, send the values back to the client they came
// from.
struct PlayerAccess {
  static PropertyTable& Properties(Player& p) { return p._customProperties; }
};

namespace {

// Keeps the app's snapshot of the room and the local player in step with the client; it
// is the client's first callback target, so the snapshot is fresh for every other target.
struct Mirror : engine::rooms::Callbacks {
  // Defined further down because it needs the globals declared after this struct.
  void Refresh();
  void OnJoinedRoom() override { Refresh(); }
  void OnLeftRoom() override { Refresh(); }
  void OnDisconnected(engine::rooms::DisconnectCause) override { Refresh(); }
  void OnPlayerEnteredRoom(const engine::rooms::PlayerState&) override { Refresh(); }
  void OnPlayerLeftRoom(const engine::rooms::PlayerState&) override { Refresh(); }
  void OnRoomPropertiesUpdate(const engine::rooms::PropertyTable&) override { Refresh(); }
  void OnPlayerPropertiesUpdate(const engine::rooms::PlayerState&, const engine::rooms::PropertyTable&) override { Refresh(); }
  void OnMasterClientSwitched(const engine::rooms::PlayerState&) override { Refresh(); }
};

// Null until Client is first called and again after Reset, so code that must not create a client
// tests it first.
std::unique_ptr<engine::rooms::RoomClient> g_client;
Mirror g_mirror;
// The address matters as well as the content: SetCustomProperty recognises the local player by
// comparing with this object.
Player g_localPlayer;
std::shared_ptr<Room> g_room;
// A room set from outside (tests).
std::shared_ptr<Room> g_injectedRoom;
// Has a meaning only while g_injectedRoom is set.
bool g_injectedMaster = false;
// The latest events only: a presenter raises ten a second.
constexpr size_t kRaisedEventsKept = 1024;
std::deque<RaisedEvent> g_raised;
int g_pumpHook = 0;
// Zero means that Service never waits for traffic.
std::chrono::milliseconds g_pumpWait{0};

// Copies the client's state into the snapshot. It runs as a callback of g_client, which is why it
// dereferences the pointer without a test.
void Mirror::Refresh() {
  auto& c = *g_client;
  const auto& local = c.LocalPlayer();
  g_localPlayer.ActorNumber = local.ActorNumber;
  g_localPlayer.UserId = local.UserId;
  g_localPlayer.NickName = local.NickName;
  g_localPlayer.IsLocal = true;
  g_localPlayer.IsMasterClient = c.IsMasterClient();
  // The table is replaced, not merged, so a key that the client no longer holds disappears here
  // too.
  PlayerAccess::Properties(g_localPlayer) = local.CustomProperties;
  const auto* state = c.CurrentRoom();
  if (!state) {
    // Holders of the old room keep their object, but it is no longer updated. Rejoining a room of
    // the same name after this creates a new one.
    g_room.reset();
    return;
  }
  // One object per stay in a room, updated in place, so holders see the changes.
  if (!g_room || g_room->Name != state->Name) g_room = std::make_shared<Room>();
  g_room->Name = state->Name;
  g_room->IsOpen = state->IsOpen;
  g_room->PlayerCount = state->PlayerCount();
  g_room->MasterClientId = state->MasterClientId;
  g_room->CustomProperties = state->CustomProperties;
  // The players are rebuilt on each refresh, so pointers and references into this list, such as
  // those from FindPlayer, don't outlive the next callback.
  g_room->Players.clear();
  for (auto& p : state->Players) g_room->Players.emplace_back(p);
}

}  // namespace

Player::Player(const engine::rooms::PlayerState& s)
    : ActorNumber(s.ActorNumber), UserId(s.UserId), NickName(s.NickName), IsLocal(s.IsLocal),
      IsMasterClient(s.IsMasterClient), _customProperties(s.CustomProperties) {}

// For the shared local player the change goes to the client. For any other object, a copy of the
// local player included, it alters just that object. A monostate value means removal, so the key
// is erased rather than stored empty.
void Player::SetCustomProperty(const std::string& key, PropertyValue value) {
  if (this == &g_localPlayer) {
    NetworkService::SetLocalPlayerProperties({{key, std::move(value)}});
    return;
  }
  if (std::holds_alternative<std::monostate>(value)) _customProperties.erase(key);
  else _customProperties[key] = std::move(value);
}

std::string NetworkService::DefaultSettingsPath() {
  return engine::platform::PersistentDataPath() + "/roomService.json";
}

// Creates the client on first use. The mirror is added before the reference is returned, so it
// precedes any target added through AddCallbackTarget and those targets find the snapshot already
// updated.
engine::rooms::RoomClient& NetworkService::Client() {
  if (!g_client) {
    g_client = std::make_unique<engine::rooms::RoomClient>();
    g_client->AddCallbackTarget(&g_mirror);
    auto path = DefaultSettingsPath();
    engine::rooms::ClientSettings defaults;
    // The loader returns an error text, empty on success. Without a readable settings file the
    // client keeps its built-in settings, and no warning is logged.
    if (engine::rooms::LoadClientSettings(path, defaults).empty()) g_client->settings() = defaults;
  }
  return *g_client;
}

bool NetworkService::LoadSettings(const std::string& path) {
  // Works on a copy, so a load that fails halfway cannot leave the client with mixed settings.
  auto settings = Client().settings();
  if (auto err = engine::rooms::LoadClientSettings(path, settings); !err.empty()) {
    engine::Log::Warning("networking: " + err);
    return false;
  }
  Client().settings() = settings;
  return true;
}

// IsQuitting is tested first, so a connect during shutdown returns false without creating a
// client.
bool NetworkService::ConnectUsingSettings() { return !IsQuitting() && Client().ConnectUsingSettings(); }
bool NetworkService::ConnectToRegion(const std::string& region) { return !IsQuitting() && Client().ConnectToRegion(region); }
void NetworkService::Disconnect() {
  if (g_client) g_client->Disconnect();
}
bool NetworkService::IsConnected() { return g_client && g_client->IsConnected(); }
bool NetworkService::IsConnectedAndReady() { return g_client && g_client->IsConnectedAndReady(); }
bool NetworkService::InLobby() { return g_client && g_client->InLobby(); }
bool NetworkService::JoinLobby() { return Client().JoinLobby(); }
bool NetworkService::CreateRoom(const std::string& name, const RoomOptions& options) { return Client().CreateRoom(name, options); }
bool NetworkService::JoinRoom(const std::string& name) { return Client().JoinRoom(name); }
bool NetworkService::LeaveRoom(bool becomeInactive) { return g_client && g_client->LeaveRoom(becomeInactive); }
bool NetworkService::IsQuitting() { return engine::Application::isQuitting(); }

// Reset assigns to this object in place, so a reference held by a caller stays valid and shows the
// cleared player.
Player& NetworkService::LocalPlayer() { return g_localPlayer; }

bool NetworkService::SetLocalPlayerProperties(const PropertyTable& props) {
  bool ok = Client().SetLocalPlayerProperties(props);
  // Copies back what the client now holds, whether or not the call succeeded, so that the caller
  // can read it without waiting for a callback.
  g_localPlayer._customProperties = Client().LocalPlayer().CustomProperties;
  return ok;
}

void NetworkService::SetNickName(const std::string& nick) {
  Client().SetNickName(nick);
  // Keeps the snapshot in step at once; the next refresh takes the name from the client again.
  g_localPlayer.NickName = nick;
}

std::shared_ptr<Room> NetworkService::CurrentRoom() { return g_injectedRoom ? g_injectedRoom : g_room; }

bool NetworkService::IsMasterClient() {
  if (g_injectedRoom) return g_injectedMaster;
  return g_client && g_client->IsMasterClient();
}

bool NetworkService::SetRoomProperties(const PropertyTable& props) { return g_client && g_client->SetRoomProperties(props); }
bool NetworkService::SetMasterClient(int actorNumber) { return g_client && g_client->SetMasterClient(actorNumber); }

// Sends an event and, if that worked, records it. The record is a sliding window: the 1025th entry
// pushes out the oldest, and events that were not sent leave no trace.
bool NetworkService::RaiseEvent(uint8_t code, const PropertyTable& content, const RaiseEventOptions& options, bool reliable) {
  // A room set from outside has no service behind it: the event is only recorded.
  bool sent = g_injectedRoom ? true : g_client && g_client->RaiseEvent(code, content, options, reliable);
  if (sent) {
    g_raised.push_back({code, content});
    if (g_raised.size() > kRaisedEventsKept) g_raised.pop_front();
  }
  return sent;
}

bool NetworkService::RaiseEvent(uint8_t eventCode, const PropertyTable& content) {
  return RaiseEvent(eventCode, content, RaiseEventOptions{}, true);
}

// A reference to the live queue, so later events change what the caller sees; copy it to keep a
// fixed view.
const std::deque<RaisedEvent>& NetworkService::RaisedEvents() { return g_raised; }

namespace {
std::optional<Player> SenderOf(const engine::rooms::PlayerState* state) {
  if (!state) return std::nullopt;
  return Player(*state);
}
}  // namespace

// Wraps the handler so that it receives the app's Player instead of the client's state. That
// Player is built for the call and destroyed after it, so a handler must copy what it wants to
// keep. Its pointer is null when the client names no sender.
void NetworkService::RegisterView(int viewId, RpcHandler handler) {
  Client().RegisterView(viewId, [handler = std::move(handler)](const std::string& method, const std::vector<PropertyValue>& args,
                                                               const engine::rooms::PlayerState* sender) {
    auto player = SenderOf(sender);
    handler(method, args, player ? &*player : nullptr);
  });
}
void NetworkService::UnregisterView(int viewId) {
  if (g_client) g_client->UnregisterView(viewId);
}
bool NetworkService::Rpc(int viewId, const std::string& method, RpcTarget target, const std::vector<PropertyValue>& args) {
  return g_client && g_client->Rpc(viewId, method, target, args);
}
void NetworkService::SetInterestGroups(const std::vector<uint8_t>& enable, const std::vector<uint8_t>& disable) {
  Client().SetInterestGroups(enable, disable);
}

void NetworkService::SetInstantiateHandlers(InstantiateHandler onInstantiate, DestroyHandler onDestroy) {
  engine::rooms::RoomClient::InstantiateHandler made;
  engine::rooms::RoomClient::DestroyHandler gone;
  // An empty handler leaves the client's handler empty too. Wrapping it regardless would give the
  // client a callable that throws when invoked. Position, rotation and group are not passed on to
  // the app's handler.
  if (onInstantiate)
    made = [onInstantiate](const std::string& name, const glm::vec3&, const glm::quat&, uint8_t, int viewId,
                           const engine::rooms::PlayerState* sender) {
      auto player = SenderOf(sender);
      onInstantiate(name, viewId, player ? &*player : nullptr);
    };
  if (onDestroy)
    gone = [onDestroy](int viewId, const engine::rooms::PlayerState* sender) {
      auto player = SenderOf(sender);
      onDestroy(viewId, player ? &*player : nullptr);
    };
  Client().SetInstantiateHandlers(std::move(made), std::move(gone));
}
// Returns the client's result, or zero when there is no client.
int NetworkService::Instantiate(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                                uint8_t group, engine::rooms::EventCaching caching) {
  return g_client ? g_client->Instantiate(templateName, position, rotation, group, caching) : 0;
}
// The null test comes first because a null argument would otherwise equal g_client while no client
// exists.
bool NetworkService::IsAppClient(const engine::rooms::RoomClient* client) { return client && client == g_client.get(); }
bool NetworkService::DestroyInstance(int viewId) { return g_client && g_client->DestroyInstance(viewId); }
bool NetworkService::GrantTempTakeover(int actorNumber, bool granted) {
  return g_client && g_client->GrantTempTakeover(actorNumber, granted);
}
// Searches the injected room if there is one, else the live one. Actor number zero is taken as no
// player and matches nothing. The pointer leads into the room's own list, so use it before the
// next refresh and don't store it.
const Player* NetworkService::FindPlayer(int actorNumber) {
  auto room = CurrentRoom();
  if (!room || actorNumber == 0) return nullptr;
  for (auto& p : room->Players)
    if (p.ActorNumber == actorNumber) return &p;
  return nullptr;
}

void NetworkService::AddCallbackTarget(NetCallbacks* target) { Client().AddCallbackTarget(target); }
void NetworkService::RemoveCallbackTarget(NetCallbacks* target) {
  if (g_client) g_client->RemoveCallbackTarget(target);
}

void NetworkService::Service() {
  if (!g_client) return;
  g_client->Service();
  // After a first pass with work still pending, waits up to g_pumpWait and, if traffic came,
  // handles it in the same frame instead of the next. With 5 ms set, an idle client costs no wait
  // and a busy one at most about 5 ms.
  if (g_pumpWait.count() > 0 && g_client->HasPendingWork() && g_client->WaitForTraffic(g_pumpWait)) g_client->Service();
}

// The wait is updated on each call but the hook is added once; a second hook would run Service
// twice per frame.
void NetworkService::InstallFramePump(std::chrono::milliseconds maxWait) {
  g_pumpWait = maxWait;
  if (g_pumpHook) return;
  g_pumpHook = engine::Engine::Get().AddHook(engine::HookPhase::Input, [] { NetworkService::Service(); });
}

// Passing null removes the injected room, and both CurrentRoom and IsMasterClient return to the
// live client; the flag given with it is then ignored.
void NetworkService::SetRoom(std::shared_ptr<Room> room, bool isMasterClient) {
  g_injectedRoom = std::move(room);
  g_injectedMaster = isMasterClient;
}

// Drops the client with its registered views and callback targets, and the next use of Client
// starts a new one. The frame pump and its wait stay: the hook keeps calling Service, which
// returns at once until a client exists.
void NetworkService::Reset() {
  g_client.reset();
  g_room.reset();
  g_injectedRoom.reset();
  g_injectedMaster = false;
  g_localPlayer = Player{};
  g_raised.clear();
}

}  // namespace Networking
