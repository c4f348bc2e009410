// What the room keeper reads from the broker: its own retained room states (at a restart),
// the players' online states, requests and events.
//
// Input: lines, each one message. Byte 0 picks the topic ('r' a retained room state, 'y'
// the end of the restore, 's' a player status, 'q' a request, 'e' an event to all in
// "room", 'E' an event to actor 1), byte 1 the user level ('a' alice, 'b' bob, 'x' the
// escaped "%64ave" that the broker lets a user of that very name write to, else carol), the
// rest is the payload. Rooms made after the restore must keep the keeper's own rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/rooms/Protocol.h"
#include "roomkeeper/RoomKeeper.h"

namespace {

namespace proto = engine::rooms::protocol;
using Incoming = engine::rooms::MqttConnection::Incoming;

Incoming Message(std::string topic, std::string payload) {
  Incoming in;
  in.kind = Incoming::Kind::Message;
  in.topic = std::move(topic);
  in.payload = std::move(payload);
  in.qos = 1;
  return in;
}

void CheckRooms(const roomkeeper::RoomKeeper& keeper) {
  for (const auto& [name, room] : keeper.rooms()) {
    fuzz::Check(name == room.name && proto::ValidRoomName(name), "a room under a bad name");
    fuzz::Check(room.cache.size() <= proto::kMaxCachedEvents, "the event cache outgrew its limit");
    fuzz::Check(!room.players.empty(), "an empty room is kept");
    std::set<int> actors;
    std::set<std::string> users;
    bool masterSeated = false;
    for (const auto& p : room.players) {
      fuzz::Check(p.user == "alice" || p.user == "bob" || p.user == "carol", "a seat for a user nobody is");
      fuzz::Check(actors.insert(p.actor).second, "two players share an actor number");
      fuzz::Check(users.insert(p.user).second, "a user holds two seats");
      fuzz::Check(p.actor > 0 && p.actor < room.nextActor, "an actor number the room never gave");
      fuzz::Check(p.nick.size() <= 64, "a nick name beyond its limit");
      masterSeated = masterSeated || p.actor == room.master;
    }
    fuzz::Check(masterSeated, "the master client is not seated");
    for (const auto& key : room.lobbyKeys) {
      const auto& allowed = proto::LobbyListableKeys();
      fuzz::Check(std::find(allowed.begin(), allowed.end(), key) != allowed.end(), "a lobby key that may not be listed");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  roomkeeper::KeeperConfig config;
  // No bucket runs dry within one input: the limits are not what is fuzzed here.
  config.perSecond = config.eventsPerSecond = 1e9;
  config.burst = config.eventBurst = 1e9;
  const std::string root = proto::Root(config.app, config.version, config.region);
  roomkeeper::RoomKeeper keeper(config);
  bool restored = false;

  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const char who = line.size() > 1 ? line[1] : 'c';
    const std::string user = who == 'a' ? "alice" : who == 'b' ? "bob" : who == 'x' ? "%64ave" : "carol";
    const std::string player = root + "/p/" + user;
    std::string payload(line.substr(std::min<size_t>(2, line.size())));
    switch (line[0]) {
      case 'r': keeper.Handle(Message(proto::RoomTopic(root, "room"), std::move(payload))); break;
      // A keeper that never started waits for an empty marker.
      case 'y': keeper.Handle(Message(root + "/k/sync", "")); break;
      // Each user's one connection (statuses are per connection).
      case 's': keeper.Handle(Message(proto::PlayerStatusTopic(root, user, "c1"), std::move(payload))); break;
      case 'q': keeper.Handle(Message(player + "/req", std::move(payload))); break;
      case 'e': keeper.Handle(Message(player + "/ev/room/all", std::move(payload))); break;
      case 'E': keeper.Handle(Message(player + "/ev/room/1", std::move(payload))); break;
      default: break;
    }
    if (line[0] == 'r') restored = true;
    // A restored state is the keeper's own publication; the rules hold for what it makes.
    if (!restored) CheckRooms(keeper);
  }
  return 0;
}
