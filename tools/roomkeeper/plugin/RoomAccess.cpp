// The room service's access rule inside mosquitto (plugin API 5), for every user but the
// keeper, which may read and write everything:
//   write  <root>/p/<own user>/...               events (ev/...) and requests (req) within a
//                                                per-user rate; voice/<room> only while seated
//   read   <root>/k/status, <root>/k/lobby, <root>/k/to/<own user>[/<conn>]
//   read   <root>/k/room/<room>, <root>/k/ev/<room>/..., <root>/p/+/voice/<room>
//                                                only while the keeper's latest state of
//                                                <room> lists the user among its players
//                                                (a relayed event: not by its sender)
// Seats are learnt from the keeper's own publishes on <root>/k/room/<room> before they are
// delivered (an empty payload: the room is gone). Reads are checked per delivered message,
// so a wildcard subscription gets nothing of the rooms its user does not sit in.
//
// A seated player's event (<root>/p/<user>/ev/<room>/<to>) is relayed here, as the keeper
// would relay it, without a pass through the keeper: when its receiver is seated and it
// reads as an event of the sender's own seat, it becomes the relayed event on
// <root>/k/ev/<room>/<to>, with its sender's user, before the broker routes it. Any other
// event, and a destroy (the keeper keeps the room's cache of made objects), goes to the
// keeper as it came, to be relayed or answered there.
//
// Options: plugin_opt_keeper (the keeper's user, "keeper"), plugin_opt_events_per_second
// (40), plugin_opt_event_burst (80), plugin_opt_requests_per_second (20),
// plugin_opt_request_burst (50).
//
// mosquitto runs its plugins on its one network thread: no locking.
#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rooms/Protocol.h"

namespace {

namespace proto = engine::rooms::protocol;

struct Bucket {
  double tokens;
  std::chrono::steady_clock::time_point last;
};

struct Rate {
  double perSecond;
  double burst;
  std::map<std::string, Bucket> buckets;  // by user

  bool Take(const std::string& user) {
    const auto now = std::chrono::steady_clock::now();
    auto [it, fresh] = buckets.try_emplace(user, Bucket{burst, now});
    Bucket& b = it->second;
    if (!fresh) {
      b.tokens = std::min(burst, b.tokens + std::chrono::duration<double>(now - b.last).count() * perSecond);
      b.last = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }
};

struct State {
  mosquitto_plugin_id_t* id = nullptr;
  std::string keeper = "keeper";
  Rate events{40, 80, {}};
  Rate requests{20, 50, {}};
  // "<root>/<room level>" -> the users the keeper seats there, with their actor numbers.
  std::map<std::string, std::map<std::string, int>> seats;
};

std::vector<std::string_view> Levels(std::string_view topic) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t slash = topic.find('/', start);
    out.push_back(topic.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

std::string RoomKey(const std::vector<std::string_view>& l, std::string_view room) {
  std::string key;
  for (int i = 0; i < 3; ++i) key.append(l[i]).push_back('/');
  return key.append(room);
}

bool Seated(const State& s, const std::vector<std::string_view>& l, std::string_view room, const std::string& user) {
  auto it = s.seats.find(RoomKey(l, room));
  return it != s.seats.end() && it->second.count(user) > 0;
}

// A relayed event ends in its sender's user, `"u":"<user>"}`: the rule and the keeper both
// splice it in last (proto::RelayedEventText). (A user whose name JSON
// escapes never matches, and gets its own events as before.)
bool SentBy(std::string_view payload, const std::string& user) {
  constexpr std::string_view kOpen = "\"u\":\"", kClose = "\"}";
  if (payload.size() < kOpen.size() + user.size() + kClose.size() || !payload.ends_with(kClose)) return false;
  payload.remove_suffix(kClose.size());
  if (!payload.ends_with(user)) return false;
  payload.remove_suffix(user.size());
  return payload.ends_with(kOpen);
}

bool MayRead(const State& s, const std::vector<std::string_view>& l, const std::string& user, std::string_view payload) {
  if (l.size() < 5) return false;
  if (l[3] == "k") {
    if (l.size() == 5) return l[4] == "status" || l[4] == "lobby";
    // Its own answers: those to each of its connections, and those to no connection.
    if (l[4] == "to") return (l.size() == 6 || l.size() == 7) && l[5] == user;
    if (l[4] == "room") return l.size() == 6 && Seated(s, l, l[5], user);
    // Not back to its sender: a client has its own events at once, and drops their relay.
    if (l[4] == "ev") return Seated(s, l, l[5], user) && !SentBy(payload, user);
    return false;
  }
  return l[3] == "p" && l.size() == 7 && l[5] == "voice" && Seated(s, l, l[6], user);
}

bool MayWrite(State& s, const std::vector<std::string_view>& l, const std::string& user) {
  if (l.size() < 5 || l[3] != "p" || l[4] != user) return false;
  if (l.size() == 5) return true;
  if (l[5] == "ev") return s.events.Take(user);
  if (l[5] == "req" && l.size() == 6) return s.requests.Take(user);
  if (l[5] == "voice") return l.size() == 7 && Seated(s, l, l[6], user);
  return true;
}

int OnAclCheck(int, void* event_data, void* userdata) {
  auto& s = *static_cast<State*>(userdata);
  auto* ed = static_cast<mosquitto_evt_acl_check*>(event_data);
  const char* name = mosquitto_client_username(ed->client);
  if (!name || !ed->topic) return MOSQ_ERR_ACL_DENIED;
  const std::string user = name;
  if (user == s.keeper) return MOSQ_ERR_SUCCESS;
  // A user name that is not one plain topic level could pose as a pattern or another level.
  if (user.empty() || user.find_first_of("/+#") != std::string::npos) return MOSQ_ERR_ACL_DENIED;
  const auto levels = Levels(ed->topic);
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
    case MOSQ_ACL_WRITE:
      return MayWrite(s, levels, user) ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ACL_DENIED;
    default:
      return MOSQ_ERR_ACL_DENIED;
  }
}

std::string Join(const std::vector<std::string_view>& levels) {
  std::string out;
  for (auto& l : levels) out.append(out.empty() ? "" : "/").append(l);
  return out;
}

// A player's event: relayed here when it passes what the keeper checks (see the top).
void RelayEvent(State& s, mosquitto_evt_message* ed, const std::string& user) {
  if (ed->retain || !ed->topic) return;
  const auto l = Levels(ed->topic);
  if (l.size() != 8 || l[3] != "p" || l[4] != user || l[5] != "ev") return;
  auto room = s.seats.find(RoomKey(l, l[6]));
  if (room == s.seats.end()) return;
  auto seat = room->second.find(user);
  if (seat == room->second.end()) return;
  if (l[7] != "all" && std::none_of(room->second.begin(), room->second.end(),
                                    [&](auto& p) { return std::to_string(p.second) == l[7]; }))
    return;
  const std::string_view text(static_cast<const char*>(ed->payload), ed->payloadlen);
  // A destroy changes the room's cache, which the keeper keeps: it goes the keeper's way, as
  // does every event the keeper refuses.
  if (proto::ReadPlayerEvent(text, seat->second) != proto::EventReading::Relay) return;
  // The sender's user goes in as the keeper puts it, after the sender's own bytes.
  const std::string out = proto::RelayedEventText(text, user);
  const std::string topic = Join({l[0], l[1], l[2], "k", "ev", l[6], l[7]});
  void* payload = mosquitto_malloc(out.size());
  char* relayTopic = mosquitto_strdup(topic.c_str());
  if (!payload || !relayTopic) {
    mosquitto_free(payload);
    mosquitto_free(relayTopic);
    return;  // the keeper relays it
  }
  std::memcpy(payload, out.data(), out.size());
  // The broker frees the payload it is given; the topic is the plugin's to swap.
  mosquitto_free(ed->topic);
  ed->topic = relayTopic;
  ed->payload = payload;
  ed->payloadlen = static_cast<uint32_t>(out.size());
  // The keeper's relay carries none of the sender's MQTT 5 properties: neither does this.
  mosquitto_property_free_all(&ed->properties);
}

int OnMessage(int, void* event_data, void* userdata) {
  auto& s = *static_cast<State*>(userdata);
  auto* ed = static_cast<mosquitto_evt_message*>(event_data);
  const char* name = mosquitto_client_username(ed->client);
  if (name && s.keeper != name) {
    try {
      RelayEvent(s, ed, name);
    } catch (const std::exception&) {
      // Left as it came: the keeper reads it again and answers.
    }
    return MOSQ_ERR_SUCCESS;
  }
  if (!name || !ed->topic) return MOSQ_ERR_SUCCESS;
  const auto l = Levels(ed->topic);
  if (l.size() != 6 || l[3] != "k" || l[4] != "room") return MOSQ_ERR_SUCCESS;
  const std::string key = RoomKey(l, l[5]);
  if (ed->payloadlen == 0) {
    s.seats.erase(key);
    return MOSQ_ERR_SUCCESS;
  }
  const auto* text = static_cast<const char*>(ed->payload);
  auto j = nlohmann::json::parse(text, text + ed->payloadlen, nullptr, false);
  std::map<std::string, int> users;
  if (j.is_object() && j.contains("players") && j["players"].is_array())
    for (auto& p : j["players"])
      if (p.is_object() && p.contains("user") && p["user"].is_string())
        users[p["user"].get<std::string>()] = proto::IntField(p, "actor").value_or(0);
  // An unreadable state seats nobody.
  s.seats[key] = std::move(users);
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
  }
  if (mosquitto_callback_register(identifier, MOSQ_EVT_ACL_CHECK, OnAclCheck, nullptr, s) != MOSQ_ERR_SUCCESS ||
      mosquitto_callback_register(identifier, MOSQ_EVT_MESSAGE, OnMessage, nullptr, s) != MOSQ_ERR_SUCCESS) {
    delete s;
    return MOSQ_ERR_UNKNOWN;
  }
  *userdata = s;
  mosquitto_log_printf(MOSQ_LOG_NOTICE, "room access: keeper user \"%s\", events %.0f/s (burst %.0f), requests %.0f/s (burst %.0f)",
                       s->keeper.c_str(), s->events.perSecond, s->events.burst, s->requests.perSecond, s->requests.burst);
  return MOSQ_ERR_SUCCESS;
}

int mosquitto_plugin_cleanup(void* userdata, struct mosquitto_opt*, int) {
  auto* s = static_cast<State*>(userdata);
  if (!s) return MOSQ_ERR_SUCCESS;
  mosquitto_callback_unregister(s->id, MOSQ_EVT_ACL_CHECK, OnAclCheck, nullptr);
  mosquitto_callback_unregister(s->id, MOSQ_EVT_MESSAGE, OnMessage, nullptr);
  delete s;
  return MOSQ_ERR_SUCCESS;
}

}  // extern "C"
