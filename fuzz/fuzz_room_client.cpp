// What the room client reads from the broker: the keeper's answers, lobby list and room
// state, and the events other players raise (relayed by the keeper).
//
// Input: lines. The first line's first byte picks where the client stands: 'c' connecting,
// 'l' in the lobby, 'j' joining "room", anything else seated in "room" as actor 1 beside
// "peer" (actor 2). Every further line is one message: its first byte picks the topic
// ('k' keeper status, 'a' answer, 'L' lobby, 's' room state, 'e' event to all, 'm' event to
// actor 1, 'o' event to actor 7, 'x' disconnected, 'u' subscription acknowledged), the rest
// is the payload.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FuzzCheck.h"
#include "engine/rooms/Protocol.h"
#include "engine/rooms/RoomClient.h"

namespace engine::rooms {

struct RoomClientFuzz {
  using Incoming = MqttConnection::Incoming;

  static Incoming Message(std::string topic, std::string payload) {
    Incoming in;
    in.kind = Incoming::Kind::Message;
    in.topic = std::move(topic);
    in.payload = std::move(payload);
    return in;
  }

  static void Start(RoomClient& c, char where) {
    const std::string root = c.Root();
    switch (where) {
      case 'c':
        c.stage_ = RoomClient::Stage::Connecting;
        return;
      case 'l':
        c.stage_ = RoomClient::Stage::InLobby;
        return;
      default:
        break;
    }
    c.stage_ = RoomClient::Stage::Joining;
    c.joining_ = "room";
    c.awaitedId_ = 1;
    if (where == 'j') return;
    // The keeper's answer and the room state that seat this client.
    c.Handle(Message(protocol::AnswerTopic(root, "me"), R"({"op":"join","id":1,"code":0,"actor":1,"room":"room"})"));
    c.Handle(Message(protocol::RoomTopic(root, "room"),
                     R"({"name":"room","open":true,"max":0,"master":2,"next":3,"props":{"galleryId":{"s":"g"}},)"
                     R"("lobbyKeys":["galleryId"],"players":[{"actor":2,"user":"peer","nick":"P","props":{}},)"
                     R"({"actor":1,"user":"me","nick":"M","props":{}}],"cache":[]})"));
    fuzz::Check(c.InRoom(), "the scripted seat failed");
  }

  static void Feed(RoomClient& c, char kind, std::string payload) {
    const std::string root = c.Root();
    Incoming in;
    switch (kind) {
      case 'k': in = Message(protocol::KeeperStatusTopic(root), std::move(payload)); break;
      case 'a': in = Message(protocol::AnswerTopic(root, "me"), std::move(payload)); break;
      case 'L': in = Message(protocol::LobbyTopic(root), std::move(payload)); break;
      case 's': in = Message(protocol::RoomTopic(root, "room"), std::move(payload)); break;
      case 'e': in = Message(protocol::RelayedEventTopic(root, "room", "all"), std::move(payload)); break;
      case 'm': in = Message(protocol::RelayedEventTopic(root, "room", "1"), std::move(payload)); break;
      case 'o': in = Message(protocol::RelayedEventTopic(root, "room", "7"), std::move(payload)); break;
      case 'x': in.kind = Incoming::Kind::Disconnected; break;
      case 'u': in.kind = Incoming::Kind::Subscribed; in.mid = -1; break;
      default: return;
    }
    c.Handle(in);
  }
};

}  // namespace engine::rooms

namespace {

using namespace engine::rooms;

void CheckValue(const Value& v) {
  if (const float* f = std::get_if<float>(&v)) fuzz::Check(std::isfinite(*f), "a float property is not finite");
  if (const glm::vec3* p = std::get_if<glm::vec3>(&v))
    fuzz::Check(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z), "a vector property is not finite");
}

void CheckTable(const PropertyTable& t) {
  for (const auto& [key, value] : t) CheckValue(value);
}

class Watcher : public Callbacks {
 public:
  explicit Watcher(const RoomClient& client) : client_(client) {}
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override {
    for (const auto& r : rooms) CheckTable(r.CustomProperties);
  }
  void OnRoomPropertiesUpdate(const PropertyTable& changed) override { CheckTable(changed); }
  void OnPlayerPropertiesUpdate(const PlayerState& p, const PropertyTable& changed) override {
    CheckTable(changed);
    CheckTable(p.CustomProperties);
  }
  void OnEvent(const EventData& e) override {
    CheckTable(e.CustomData);
    fuzz::Check(client_.InRoom(), "an event outside a room");
  }

 private:
  const RoomClient& client_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ClientSettings settings;
  settings.broker.username = "me";
  RoomClient client(settings);
  Watcher watcher(client);
  client.AddCallbackTarget(&watcher);
  client.RegisterView(1, [](const std::string&, const std::vector<Value>& args, const PlayerState*) {
    for (const auto& a : args) CheckValue(a);
  });
  client.SetInstantiateHandlers(
      [](const std::string&, const glm::vec3& p, const glm::quat& r, uint8_t, int, const PlayerState*) {
        fuzz::Check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "an instance position is not finite");
        fuzz::Check(std::isfinite(r.w) && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z),
                    "an instance rotation is not finite");
      },
      [](int, const PlayerState*) {});

  size_t at = 0;
  bool first = true;
  while (at <= input.size()) {
    size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(at, end - at);
    at = end + 1;
    if (first) {
      RoomClientFuzz::Start(client, line.empty() ? 'r' : line[0]);
      first = false;
      continue;
    }
    if (line.empty()) continue;
    RoomClientFuzz::Feed(client, line[0], std::string(line.substr(1)));
    if (client.InRoom()) {
      const RoomState* room = client.CurrentRoom();
      const int actor = client.LocalPlayer().ActorNumber;
      fuzz::Check(std::any_of(room->Players.begin(), room->Players.end(),
                              [&](const PlayerState& p) { return p.ActorNumber == actor && p.UserId == "me"; }),
                  "in a room that does not seat this client");
      CheckTable(room->CustomProperties);
      for (const auto& p : room->Players) CheckTable(p.CustomProperties);
    }
  }
  client.RemoveCallbackTarget(&watcher);
  return 0;
}
