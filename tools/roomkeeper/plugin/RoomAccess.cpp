// The room service's access rule inside mosquitto (plugin API 5), for every user but the
// keeper, which may read and write everything:
//   write  <root>/p/<own user>/...               events (ev/...) and requests (req) within a
//                                                per-user rate; voice/<room> only while seated,
//                                                each frame within a size and a per-user rate;
//                                                status/<conn>: one conn per connection (its
//                                                will's, else the first it writes); retained
//                                                messages within a per-user rate and count
//   read   <root>/k/status, <root>/k/lobby, <root>/k/to/<own user>[/<conn>]
//   read   <root>/k/room/<room>, <root>/k/ev/<room>/<to>, <root>/p/+/voice/<room>
//                                                only while the keeper's latest state of
//                                                <room> lists the user among its players
//                                                (an event: only when <to> is "all" or the
//                                                user's own actor, and not by its sender); the
//                                                state that drops a user (or ends the room)
//                                                also reaches the users it drops
// Seats are learnt from the keeper's own publishes on <root>/k/room/<room> before they are
// delivered (an empty payload: the room is gone). Reads are checked per delivered message,
// so a wildcard subscription gets nothing of the rooms its user does not sit in.
//
// A seated player's event (<root>/p/<user>/ev/<room>/<to>) is relayed here, as the keeper
// would relay it, without a pass through the keeper: when its receiver is seated and it
// reads as an event of the sender's own seat (proto::ReadPlayerEvent), it becomes the relayed
// event on <root>/k/ev/<room>/<to>, with its sender's user, before the broker routes it. Any
// other event, and a destroy (the keeper keeps the room's cache of made objects), goes to the
// keeper as it came, to be relayed or answered there.
//
// Options: plugin_opt_keeper (the keeper's user, "keeper"), plugin_opt_events_per_second
// (40), plugin_opt_event_burst (80), plugin_opt_requests_per_second (20),
// plugin_opt_request_burst (50), plugin_opt_voice_frame_bytes (4096),
// plugin_opt_voice_per_second (60), plugin_opt_voice_burst (120),
// plugin_opt_retained_per_user (16 topics), plugin_opt_retained_per_second (2),
// plugin_opt_retained_burst (10).
//
// mosquitto runs its plugins on its one network thread: no locking.
#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/rooms/Protocol.h"

namespace {

namespace proto = engine::rooms::protocol;
using Clock = std::chrono::steady_clock;

// Hashed maps looked up by a view of the topic or the user, with no string made for it.
struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};
template <class T>
using ByName = std::unordered_map<std::string, T, ViewHash, std::equal_to<>>;

struct Bucket {
  double tokens;
  Clock::time_point last;
};

struct Rate {
  double perSecond;
  double burst;
  ByName<Bucket> buckets;  // by user

  bool Take(std::string_view user, Clock::time_point now) {
    auto it = buckets.find(user);
    if (it == buckets.end()) it = buckets.emplace(std::string(user), Bucket{burst, now}).first;
    Bucket& b = it->second;
    b.tokens = std::min(burst, b.tokens + std::chrono::duration<double>(now - b.last).count() * perSecond);
    b.last = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }
  // A bucket refilled to its burst is as a new one: dropped, so idle users cost nothing.
  void DropFull(Clock::time_point now) {
    std::erase_if(buckets, [&](const auto& e) {
      return e.second.tokens + std::chrono::duration<double>(now - e.second.last).count() * perSecond >= burst;
    });
  }
};

struct Room {
  std::map<std::string, int, std::less<>> seats;  // user -> actor number
  // The users the latest state dropped, which that state (of that size and hash) still reaches.
  std::set<std::string, std::less<>> dropped;
  size_t droppedLength = 0, droppedHash = 0;
};

struct State {
  mosquitto_plugin_id_t* id = nullptr;
  std::string keeper = "keeper";
  Rate events{40, 80, {}};
  Rate requests{20, 50, {}};
  Rate voice{60, 120, {}};
  Rate retained{2, 10, {}};
  size_t voiceFrameBytes = 4096;
  size_t retainedPerUser = 16;
  // "<root>/<room level>" -> the room as the keeper's latest state seats it.
  ByName<Room> rooms;
  // The topics each user keeps retained messages on (as far as this run of the broker saw).
  ByName<std::set<std::string, std::less<>>> retainedTopics;
  // The status level each connection writes; marked at its disconnect, when only its will
  // may still come, and dropped at the next disconnect.
  struct Status {
    std::string conn;
    bool closing = false;
  };
  std::map<const mosquitto*, Status> statuses;
  std::string key;  // the room key in hand, reused
  Clock::time_point nextSweep;
};

// A topic's levels, without allocating: the rule's topics have at most 8.
struct Levels {
  static constexpr size_t kMax = 9;
  std::array<std::string_view, kMax> at{};
  size_t n = 0;
  explicit Levels(std::string_view topic) {
    size_t start = 0;
    while (n < kMax) {
      size_t slash = topic.find('/', start);
      at[n++] = topic.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
      if (slash == std::string_view::npos) return;
      start = slash + 1;
    }
    n = kMax + 1;  // more than any topic of the rule
  }
  size_t size() const { return n; }
  std::string_view operator[](size_t i) const { return at[i]; }
};

const std::string& RoomKey(State& s, const Levels& l, std::string_view room) {
  s.key.clear();
  for (int i = 0; i < 3; ++i) s.key.append(l[i]).push_back('/');
  s.key.append(room);
  return s.key;
}

Room* FindRoom(State& s, const Levels& l, std::string_view room) {
  auto it = s.rooms.find(RoomKey(s, l, room));
  return it == s.rooms.end() ? nullptr : &it->second;
}

const int* SeatOf(State& s, const Levels& l, std::string_view room, std::string_view user) {
  Room* r = FindRoom(s, l, room);
  if (!r) return nullptr;
  auto it = r->seats.find(user);
  return it == r->seats.end() ? nullptr : &it->second;
}

// A relayed event ends in its sender's user, `"u":"<user>"}`: the rule and the keeper both
// splice it in last (proto::RelayedEventText). (A user whose name JSON escapes never
// matches, and gets its own events as before.)
bool SentBy(std::string_view payload, std::string_view user) {
  constexpr std::string_view kOpen = "\"u\":\"", kClose = "\"}";
  if (payload.size() < kOpen.size() + user.size() + kClose.size() || !payload.ends_with(kClose)) return false;
  payload.remove_suffix(kClose.size());
  if (!payload.ends_with(user)) return false;
  payload.remove_suffix(user.size());
  return payload.ends_with(kOpen);
}

bool IsActor(std::string_view level, int actor) {
  int n = 0;
  auto [end, err] = std::from_chars(level.data(), level.data() + level.size(), n);
  return err == std::errc() && end == level.data() + level.size() && n == actor && !level.starts_with('0');
}

bool MayRead(State& s, const Levels& l, std::string_view user, std::string_view payload) {
  if (l.size() < 5) return false;
  if (l[3] == "k") {
    if (l.size() == 5) return l[4] == "status" || l[4] == "lobby";
    // Its own answers: those to each of its connections, and those to no connection.
    if (l[4] == "to") return (l.size() == 6 || l.size() == 7) && l[5] == user;
    if (l[4] == "room" && l.size() == 6) {
      Room* r = FindRoom(s, l, l[5]);
      if (!r) return false;
      if (r->seats.count(user)) return true;
      // The state that drops a player (or ends the room) reaches that player too.
      return r->dropped.count(user) && payload.size() == r->droppedLength &&
             std::hash<std::string_view>{}(payload) == r->droppedHash;
    }
    if (l[4] == "ev" && l.size() == 7) {
      const int* actor = SeatOf(s, l, l[5], user);
      // To "all" or to its own seat; not back to its sender, which has its own events at once.
      return actor && (l[6] == "all" || IsActor(l[6], *actor)) && !SentBy(payload, user);
    }
    return false;
  }
  return l[3] == "p" && l.size() == 7 && l[5] == "voice" && SeatOf(s, l, l[6], user);
}

// A retained message of the user's: within its rate, and on at most retainedPerUser topics.
bool MayRetain(State& s, std::string_view topic, std::string_view user, bool clears, bool rated, Clock::time_point now) {
  auto found = s.retainedTopics.find(user);
  auto& held = found != s.retainedTopics.end() ? found->second : s.retainedTopics[std::string(user)];
  const bool known = held.count(topic) > 0;
  if (!clears && !known && held.size() >= s.retainedPerUser) return false;
  if (rated && !s.retained.Take(user, now)) return false;
  if (clears) held.erase(std::string(topic));
  else if (!known) held.emplace(topic);
  return true;
}

// A connection's status: refused, its first (its will at connect, or the first it writes)
// or last (its will, once it is gone) write, or another in between.
enum class StatusWrite { Refused, FirstOrLast, Again };
StatusWrite MayWriteStatus(State& s, const mosquitto* client, std::string_view conn) {
  if (!proto::ValidConnection(conn)) return StatusWrite::Refused;
  auto [it, fresh] = s.statuses.try_emplace(client);
  State::Status& st = it->second;
  if (fresh) {
    st.conn = conn;
    return StatusWrite::FirstOrLast;
  }
  if (st.conn == conn) {
    if (!st.closing) return StatusWrite::Again;
    s.statuses.erase(it);  // its will: the last it writes
    return StatusWrite::FirstOrLast;
  }
  // Marked closing, another conn is a new connection where the old one was.
  if (!st.closing) return StatusWrite::Refused;
  st = {std::string(conn), false};
  return StatusWrite::FirstOrLast;
}

bool MayWrite(State& s, const Levels& l, std::string_view topic, std::string_view user, const mosquitto_evt_acl_check& ed,
              Clock::time_point now) {
  if (l.size() < 5 || l[3] != "p" || l[4] != user) return false;
  // A connection's first and last status (its will, checked at connect and when published)
  // take no token of the retained rate: a client that comes back at once is not refused.
  bool rated = true;
  if (l.size() >= 7 && l[5] == "status") {
    const StatusWrite w = l.size() == 7 ? MayWriteStatus(s, ed.client, l[6]) : StatusWrite::Refused;
    if (w == StatusWrite::Refused) return false;
    rated = w == StatusWrite::Again;
  }
  if (ed.retain && !MayRetain(s, topic, user, ed.payloadlen == 0, rated, now)) return false;
  if (l.size() == 5) return true;
  if (l[5] == "ev") return s.events.Take(user, now);
  if (l[5] == "req" && l.size() == 6) return s.requests.Take(user, now);
  if (l[5] == "voice")
    return l.size() == 7 && ed.payloadlen <= s.voiceFrameBytes && SeatOf(s, l, l[6], user) && s.voice.Take(user, now);
  return true;
}

void Sweep(State& s, Clock::time_point now) {
  if (now < s.nextSweep) return;
  s.nextSweep = now + std::chrono::seconds(10);
  for (Rate* r : {&s.events, &s.requests, &s.voice, &s.retained}) r->DropFull(now);
  std::erase_if(s.retainedTopics, [](const auto& e) { return e.second.empty(); });
}

int OnAclCheck(int, void* event_data, void* userdata) {
  auto& s = *static_cast<State*>(userdata);
  auto* ed = static_cast<mosquitto_evt_acl_check*>(event_data);
  const char* name = mosquitto_client_username(ed->client);
  if (!name || !ed->topic) return MOSQ_ERR_ACL_DENIED;
  const std::string_view user = name;
  if (user == s.keeper) return MOSQ_ERR_SUCCESS;
  // A user name that is not one plain topic level could pose as a pattern or another level.
  if (user.empty() || user.find_first_of("/+#") != std::string_view::npos) return MOSQ_ERR_ACL_DENIED;
  const std::string_view topic = ed->topic;
  const Levels levels(topic);
  switch (ed->access) {
    case MOSQ_ACL_SUBSCRIBE:
    case MOSQ_ACL_UNSUBSCRIBE:
      // Any filter: each message it would deliver passes the read rule first.
      return MOSQ_ERR_SUCCESS;
    case MOSQ_ACL_READ:
      return MayRead(s, levels, user,
                     std::string_view(static_cast<const char*>(ed->payload), ed->payload ? ed->payloadlen : 0))
                 ? MOSQ_ERR_SUCCESS
                 : MOSQ_ERR_ACL_DENIED;
    case MOSQ_ACL_WRITE: {
      const auto now = Clock::now();
      Sweep(s, now);
      return MayWrite(s, levels, topic, user, *ed, now) ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ACL_DENIED;
    }
    default:
      return MOSQ_ERR_ACL_DENIED;
  }
}

// A player's event: relayed here when it passes what the keeper checks (see the top).
void RelayEvent(State& s, mosquitto_evt_message* ed, std::string_view user) {
  if (ed->retain || !ed->topic) return;
  const Levels l(ed->topic);
  if (l.size() != 8 || l[3] != "p" || l[4] != user || l[5] != "ev") return;
  Room* room = FindRoom(s, l, l[6]);
  if (!room) return;
  auto seat = room->seats.find(user);
  if (seat == room->seats.end()) return;
  if (l[7] != "all" &&
      std::none_of(room->seats.begin(), room->seats.end(), [&](auto& p) { return IsActor(l[7], p.second); }))
    return;
  const std::string_view text(static_cast<const char*>(ed->payload), ed->payloadlen);
  // A destroy changes the room's cache, which the keeper keeps: it goes the keeper's way, as
  // does every event the keeper refuses.
  if (proto::ReadPlayerEvent(text, seat->second) != proto::EventReading::Relay) return;
  // The sender's user goes in as the keeper puts it, after the sender's own bytes.
  const std::string out = proto::RelayedEventText(text, std::string(user));
  // <root>/k/ev/<room>/<to> is as long as <root>/p/<user>/ev/<room>/<to> less the user level.
  const std::string_view from(ed->topic);
  const size_t rootLength = l[0].size() + l[1].size() + l[2].size() + 3;
  const std::string_view tail = from.substr(rootLength + 2 + l[4].size() + 4);  // "<room>/<to>"
  void* payload = mosquitto_malloc(out.size());
  char* relayTopic = static_cast<char*>(mosquitto_malloc(rootLength + 5 + tail.size() + 1));
  if (!payload || !relayTopic) {
    mosquitto_free(payload);
    mosquitto_free(relayTopic);
    return;  // the keeper relays it
  }
  std::memcpy(relayTopic, from.data(), rootLength);
  std::memcpy(relayTopic + rootLength, "k/ev/", 5);
  std::memcpy(relayTopic + rootLength + 5, tail.data(), tail.size());
  relayTopic[rootLength + 5 + tail.size()] = '\0';
  std::memcpy(payload, out.data(), out.size());
  // The broker frees the payload it is given; the topic is the plugin's to swap.
  mosquitto_free(ed->topic);
  ed->topic = relayTopic;
  ed->payload = payload;
  ed->payloadlen = static_cast<uint32_t>(out.size());
  // The keeper's relay carries none of the sender's MQTT 5 properties: neither does this.
  mosquitto_property_free_all(&ed->properties);
}

// The keeper's publish of a room's state: the room's seats from now on, and who it drops.
void LearnRoom(State& s, const Levels& l, std::string_view payload) {
  std::map<std::string, int, std::less<>> seats;
  if (!payload.empty()) {
    auto j = nlohmann::json::parse(payload.begin(), payload.end(), nullptr, false);
    if (j.is_object() && j.contains("players") && j["players"].is_array())
      for (auto& p : j["players"])
        if (p.is_object() && p.contains("user") && p["user"].is_string())
          seats[p["user"].get<std::string>()] = proto::IntField(p, "actor").value_or(0);
    // An unreadable state seats nobody.
  }
  const std::string& key = RoomKey(s, l, l[5]);
  auto it = s.rooms.find(key);
  Room* room = it == s.rooms.end() ? nullptr : &it->second;
  std::set<std::string, std::less<>> dropped;
  if (room)
    for (auto& [user, actor] : room->seats)
      if (!seats.count(user)) dropped.insert(user);
  if (seats.empty() && dropped.empty()) {
    if (room) s.rooms.erase(it);
    return;
  }
  if (!room) room = &s.rooms[key];
  room->seats = std::move(seats);
  room->dropped = std::move(dropped);
  room->droppedLength = payload.size();
  room->droppedHash = room->dropped.empty() ? 0 : std::hash<std::string_view>{}(payload);
}

int OnMessage(int, void* event_data, void* userdata) {
  auto& s = *static_cast<State*>(userdata);
  auto* ed = static_cast<mosquitto_evt_message*>(event_data);
  const char* name = mosquitto_client_username(ed->client);
  if (!name || !ed->topic) return MOSQ_ERR_SUCCESS;
  if (s.keeper != name) {
    try {
      RelayEvent(s, ed, name);
    } catch (const std::exception&) {
      // Left as it came: the keeper reads it again and answers.
    }
    return MOSQ_ERR_SUCCESS;
  }
  const Levels l(ed->topic);
  const std::string_view payload(static_cast<const char*>(ed->payload), ed->payloadlen);
  if (l.size() == 6 && l[3] == "k" && l[4] == "room") {
    try {
      LearnRoom(s, l, payload);
    } catch (const std::exception&) {
      s.rooms.erase(RoomKey(s, l, l[5]));  // seats nobody, as an unreadable state
    }
  } else if (ed->retain && payload.empty() && l.size() >= 5 && l[3] == "p") {
    // The keeper clears a user's retained message (an offline mark once read): no longer held.
    if (auto it = s.retainedTopics.find(l[4]); it != s.retainedTopics.end())
      if (auto t = it->second.find(std::string_view(ed->topic)); t != it->second.end()) it->second.erase(t);
  }
  return MOSQ_ERR_SUCCESS;
}

int OnDisconnect(int, void* event_data, void* userdata) {
  auto& s = *static_cast<State*>(userdata);
  auto* ed = static_cast<mosquitto_evt_disconnect*>(event_data);
  // Wills of earlier disconnects have been checked by now; this connection's may still come.
  std::erase_if(s.statuses, [](const auto& e) { return e.second.closing; });
  if (auto it = s.statuses.find(ed->client); it != s.statuses.end()) it->second.closing = true;
  return MOSQ_ERR_SUCCESS;
}

double Number(const char* text, double fallback) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  return end != text && *end == '\0' && v > 0 ? v : fallback;
}

}  // namespace

extern "C" {

int mosquitto_plugin_version(int supported_version_count, const int* supported_versions) {
  for (int i = 0; i < supported_version_count; ++i)
    if (supported_versions[i] == 5) return 5;
  return -1;
}

int mosquitto_plugin_init(mosquitto_plugin_id_t* identifier, void** userdata, struct mosquitto_opt* options,
                          int option_count) {
  auto* s = new State;
  s->id = identifier;
  for (int i = 0; i < option_count; ++i) {
    const std::string key = options[i].key ? options[i].key : "";
    const char* value = options[i].value ? options[i].value : "";
    if (key == "keeper" && *value) s->keeper = value;
    else if (key == "events_per_second") s->events.perSecond = Number(value, s->events.perSecond);
    else if (key == "event_burst") s->events.burst = Number(value, s->events.burst);
    else if (key == "requests_per_second") s->requests.perSecond = Number(value, s->requests.perSecond);
    else if (key == "request_burst") s->requests.burst = Number(value, s->requests.burst);
    else if (key == "voice_frame_bytes") s->voiceFrameBytes = static_cast<size_t>(Number(value, double(s->voiceFrameBytes)));
    else if (key == "voice_per_second") s->voice.perSecond = Number(value, s->voice.perSecond);
    else if (key == "voice_burst") s->voice.burst = Number(value, s->voice.burst);
    else if (key == "retained_per_user") s->retainedPerUser = static_cast<size_t>(Number(value, double(s->retainedPerUser)));
    else if (key == "retained_per_second") s->retained.perSecond = Number(value, s->retained.perSecond);
    else if (key == "retained_burst") s->retained.burst = Number(value, s->retained.burst);
  }
  if (mosquitto_callback_register(identifier, MOSQ_EVT_ACL_CHECK, OnAclCheck, nullptr, s) != MOSQ_ERR_SUCCESS ||
      mosquitto_callback_register(identifier, MOSQ_EVT_MESSAGE, OnMessage, nullptr, s) != MOSQ_ERR_SUCCESS ||
      mosquitto_callback_register(identifier, MOSQ_EVT_DISCONNECT, OnDisconnect, nullptr, s) != MOSQ_ERR_SUCCESS) {
    delete s;
    return MOSQ_ERR_UNKNOWN;
  }
  *userdata = s;
  mosquitto_log_printf(MOSQ_LOG_NOTICE,
                       "room access: keeper user \"%s\", events %.0f/s (burst %.0f), requests %.0f/s (burst %.0f), voice "
                       "frames of %zu bytes %.0f/s (burst %.0f), retained on %zu topics a user %.0f/s (burst %.0f)",
                       s->keeper.c_str(), s->events.perSecond, s->events.burst, s->requests.perSecond, s->requests.burst,
                       s->voiceFrameBytes, s->voice.perSecond, s->voice.burst, s->retainedPerUser, s->retained.perSecond,
                       s->retained.burst);
  return MOSQ_ERR_SUCCESS;
}

int mosquitto_plugin_cleanup(void* userdata, struct mosquitto_opt*, int) {
  auto* s = static_cast<State*>(userdata);
  if (!s) return MOSQ_ERR_SUCCESS;
  mosquitto_callback_unregister(s->id, MOSQ_EVT_ACL_CHECK, OnAclCheck, nullptr);
  mosquitto_callback_unregister(s->id, MOSQ_EVT_MESSAGE, OnMessage, nullptr);
  mosquitto_callback_unregister(s->id, MOSQ_EVT_DISCONNECT, OnDisconnect, nullptr);
  delete s;
  return MOSQ_ERR_SUCCESS;
}

}  // extern "C"
