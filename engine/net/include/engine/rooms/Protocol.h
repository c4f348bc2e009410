#pragma once
// The room service's wire form on the MQTT broker, shared by the client and the room
// keeper (tools/roomkeeper). Every topic lives under a root "<app>/<version>/<region>".
//
//   <root>/p/<user>/req            client -> keeper   request (JSON, QoS 1)
//   <root>/p/<user>/status/<conn>  client, retained   "1" online, "0" offline (also the will), per
//                                                     connection: a stale connection's will
//                                                     removes only the seats it took
//   <root>/p/<user>/ev/<room>/<to> client -> keeper   event; <to> is "all" or an actor number
//   <root>/k/ev/<room>/<to>        keeper -> players  the event relayed, with its sender's user
//                                                     (or the broker's rule, see below)
//   <root>/k/status                keeper, retained   "1" up, "0" down (also the will)
//   <root>/k/lobby                 keeper, retained   the room list
//   <root>/k/room/<room>           keeper, retained   the whole state of one room
//   <root>/k/to/<user>/<conn>      keeper -> client   answer to a request of connection <conn>
//   <root>/k/to/<user>             keeper -> client   answer to a request it could not read (or
//                                                     without a valid "conn"), refused events
//
// The access rule, applied in the broker (tools/roomkeeper/plugin/RoomAccess.cpp; a
// clustered broker applies the same): the keeper's user reads and writes everything. Any
// other user writes only under <root>/p/<own user>/ (so the user in a topic is the real
// sender), its events (ev/...) at most 40 a second in bursts of 80 and its requests (req)
// 20 a second in bursts of 50; it reads <root>/k/status, <root>/k/lobby and
// <root>/k/to/<own user>. It reads <root>/k/room/<room>, <root>/k/ev/<room>/... and
// <root>/p/+/voice/<room>, and writes <root>/p/<own user>/voice/<room>, only while the
// keeper's latest publish on <root>/k/room/<room> lists the user among its "players" (an
// empty one: the room is gone). Reads are checked per delivered message, so a wildcard
// subscription gets nothing of rooms its user does not sit in. A role-based broker plugin
// would disconnect a player at every change of its roles, and per-room keys would need
// handing out and rotating at every leave: the rule follows the keeper's own state instead.
// The keeper publishes every room's state once after each connect, since a restarted broker
// reloads the retained ones without showing them to the rule.
// A seated player's event, within its rate, is relayed by the broker's rule itself when it
// reads as an event of the sender's own seat and is no destroy; any other goes to the keeper,
// which relays or refuses it. The cluster's nodes apply the same rule (tools/cluster). Room
// names are percent-encoded into one topic level.
//
// Values are typed: JSON null (remove the key), true/false, or a one-key object naming the
// type: {"u8":6}, {"i":3}, {"f":1.5}, {"s":"text"}, {"v3":[x,y,z]}, {"bin":"base64"}.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Limits.h"

namespace engine::rooms {

using Bytes = std::vector<uint8_t>;
// std::monostate is the null value: written, it removes the key.
using Value = std::variant<std::monostate, bool, uint8_t, int32_t, float, std::string, glm::vec3, Bytes>;
using PropertyTable = std::map<std::string, Value>;

namespace protocol {

// Request operations.
inline constexpr const char* kCreate = "create";
inline constexpr const char* kJoin = "join";
inline constexpr const char* kLeave = "leave";
inline constexpr const char* kSetRoomProps = "setRoomProps";
inline constexpr const char* kSetPlayerProps = "setPlayerProps";
inline constexpr const char* kSetMaster = "setMaster";
inline constexpr const char* kCacheEvent = "cacheEvent";
// The master client sets or clears "TempTakeover" on another player of its room.
inline constexpr const char* kGrantTakeover = "grantTakeover";

// A player property only the keeper writes (on the master client's grant): a player's own
// write of a value is dropped, its removal kept.
inline constexpr const char* kTempTakeoverKey = "TempTakeover";

// Answer codes (0: success).
inline constexpr int kOk = 0;
inline constexpr int kInvalidRequest = -2;
inline constexpr int kGameFull = 32765;
inline constexpr int kGameClosed = 32764;
inline constexpr int kGameIdAlreadyExists = 32766;
inline constexpr int kGameDoesNotExist = 32758;
inline constexpr int kNotInRoom = 32757;
inline constexpr int kRateLimited = 32740;
// A request the sender may not make (not the master client, a keeper-owned key).
inline constexpr int kOperationNotAllowed = -3;
// A message over the size limits, or a change that would take its room over them.
inline constexpr int kTooLarge = -4;

// Event codes the client itself uses for remote calls and network instantiation.
inline constexpr uint8_t kRpcEventCode = 200;
inline constexpr uint8_t kInstantiateEventCode = 202;
inline constexpr uint8_t kDestroyEventCode = 204;

// The room properties the lobby may list: any other lobby key a creator asks for is dropped.
inline const std::vector<std::string>& LobbyListableKeys() {
  static const std::vector<std::string> keys{"galleryId", "followMode", "guidedSession", "panoId"};
  return keys;
}

// Whether a room property's value has the type the sessions read it with (for the keys they
// type; null removes a key of any): another type is refused by the keeper, and a lobby-listed
// one from an older state is not listed.
inline bool RoomPropertyOfItsType(const std::string& key, const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return true;
  if (key == "galleryId" || key == "guidedSession" || key == "panoId") return std::holds_alternative<std::string>(v);
  if (key == "followMode") return std::holds_alternative<int32_t>(v);
  if (key == "MaxAvatarsInRoom") return std::holds_alternative<uint8_t>(v);
  if (key == "videoTime" || key == "LandingAngle") return std::holds_alternative<float>(v);
  return true;
}

inline constexpr int kDefaultMaxPlayers = 0;  // no limit
inline constexpr size_t kMaxRoomNameLength = 128;
inline constexpr size_t kMaxCachedEvents = 64;

// Limits of what peers send. A request or event over kMaxMessageBytes, or nested deeper
// than kMaxJsonDepth, is dropped unread; the broker refuses packets over kMaxPacketBytes.
inline constexpr size_t kMaxMessageBytes = 64 * 1024;
inline constexpr size_t kMaxPacketBytes = 1024 * 1024;
inline constexpr int kMaxJsonDepth = 16;
inline constexpr size_t kMaxNickBytes = 64;
// A player's or a room's properties as JSON, one cached event's data, a whole room state.
inline constexpr size_t kMaxPropsBytes = 8 * 1024;
inline constexpr size_t kMaxCachedEventBytes = 4 * 1024;
inline constexpr size_t kMaxRoomStateBytes = 768 * 1024;

// Parses a peer's message: none when it is over kMaxMessageBytes (or `maxBytes`), nested
// deeper than kMaxJsonDepth or not JSON. A NUL byte anywhere or a leading byte-order mark is
// no JSON either: the parser would stop at the NUL, or skip the mark, where other readers
// of the same text do not.
inline std::optional<nlohmann::json> ParseMessage(std::string_view text, size_t maxBytes = kMaxMessageBytes);
// JSON text; strings that are not UTF-8 get replacement characters rather than failing.
inline std::string Dump(const nlohmann::json& j);
// At most `maxBytes` bytes of UTF-8 text, never cutting a character.
std::string CutUtf8(const std::string& text, size_t maxBytes);

// Typed fields of a JSON object: none when the key is missing or holds another type.
inline std::optional<std::string> TextField(const nlohmann::json& j, const char* key);
inline std::optional<int> IntField(const nlohmann::json& j, const char* key);
std::optional<bool> BoolField(const nlohmann::json& j, const char* key);
// An integer 0..255.
inline std::optional<uint8_t> ByteField(const nlohmann::json& j, const char* key);

// An event as sent by a client: "c" code 0..255, "a" actor, "d" data, "g" group 0..255
// (0 when absent), "n" serial (0 when absent). The data of the client's own codes must
// have their form: a remote call {"v" int,"m" text,"args" array}, an instantiation
// {"t" text,"p" 3 numbers,"r" 4 numbers,"g" 0..255,"v" int}, a destroy {"v" int}.
struct EventMessage {
  uint8_t code = 0;
  int actor = 0;
  nlohmann::json data;
  uint8_t group = 0;
  uint64_t serial = 0;
};
inline std::optional<EventMessage> ReadEvent(const nlohmann::json& e);

// A player's event text as the broker's rule and the keeper both read it (the cluster's
// nodes read the same: tools/roomkeeper/event-cases.json holds the cases both run), sent
// from the seat `seat`: relayed as it is (with its sender's user), left to the keeper (a
// destroy: the keeper keeps the room's cache) or refused, as unreadable, another seat's, or
// naming a user of its own (the sender's user is the relay's to write).
enum class EventReading { Relay, ToKeeper, Malformed, NotItsSeat, NamesAUser };
inline EventReading ReadPlayerEvent(std::string_view text, int seat, EventMessage* out = nullptr);
// The relayed text of an event ReadPlayerEvent took: the sender's own bytes up to its
// closing brace, then its user, `,"u":"<user>"}`, so the relay is never rewritten larger.
inline std::string RelayedEventText(std::string_view text, const std::string& user);
std::string Root(const std::string& app, const std::string& version, const std::string& region);
// One topic level for a name: [A-Za-z0-9_.-] kept, every other byte as %XX.
std::string EncodeLevel(const std::string& name);
std::optional<std::string> DecodeLevel(const std::string& level);
// A room name the service accepts: 1 to 128 bytes, no control characters.
bool ValidRoomName(const std::string& name);

std::string RequestTopic(const std::string& root, const std::string& user);
std::string PlayerStatusTopic(const std::string& root, const std::string& user, const std::string& connection);
std::string EventTopic(const std::string& root, const std::string& user, const std::string& room,
                       const std::string& to);
std::string EventFilter(const std::string& root, const std::string& room, const std::string& to);
// The keeper's relay of a room's events.
std::string RelayedEventTopic(const std::string& root, const std::string& room, const std::string& to);
std::string KeeperStatusTopic(const std::string& root);
std::string LobbyTopic(const std::string& root);
std::string RoomTopic(const std::string& root, const std::string& room);
std::string AnswerTopic(const std::string& root, const std::string& user);
std::string AnswerTopic(const std::string& root, const std::string& user, const std::string& connection);
// A connection's mark ("conn" of a request, the status topic's last level): 1 to 64 of
// [A-Za-z0-9_-], so it is one topic level as it stands.
inline bool ValidConnection(std::string_view conn);

// Splits "<root>/p/<user>/<rest...>" into user and the rest's levels; none when the topic
// is not a player topic of this root, or its user level is empty or escaped: the broker
// vouches for the level as written (its ACL names it by the user name), not for what it
// decodes to, so a player's user name is one plain level.
struct PlayerTopic {
  std::string user;
  std::vector<std::string> rest;
};
std::optional<PlayerTopic> ParsePlayerTopic(const std::string& root, const std::string& topic);

// A JSON number as a float; none when it is no number or beyond float's range.
inline std::optional<float> FloatFromJson(const nlohmann::json& j);
// The object's integer member `key`, or `fallback` when the member is missing, not an
// integer or beyond int's range (a peer's 1e45 never becomes an actor number).
int IntOr(const nlohmann::json& object, const char* key, int fallback);
nlohmann::json ToJson(const Value& v);
// Unknown or malformed values give none.
std::optional<Value> FromJson(const nlohmann::json& j);
nlohmann::json ToJson(const PropertyTable& t);
// Bad entries are left out; a non-object gives an empty table.
PropertyTable TableFromJson(const nlohmann::json& j);

// The rules every event is read by are defined here, so that the broker's access plugin
// (tools/roomkeeper/plugin), which relays events inside the broker, reads them by the same
// rules without linking this library.
inline std::optional<float> FloatFromJson(const nlohmann::json& j) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  // Beyond float's range the conversion is undefined, and infinity is no value to pass on.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
  return static_cast<float>(d);
}

inline bool ValidConnection(std::string_view conn) {
  return !conn.empty() && conn.size() <= 64 && std::all_of(conn.begin(), conn.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

inline std::optional<nlohmann::json> ParseMessage(std::string_view text, size_t maxBytes) {
  if (text.size() > maxBytes) return std::nullopt;
  if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  if (engine::limits::JsonNestedDeeperThan(text, kMaxJsonDepth)) return std::nullopt;
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

inline std::string Dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

inline std::optional<std::string> TextField(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

inline std::optional<int> IntField(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    auto n = it->get<uint64_t>();
    if (n > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<int>(n);
  }
  auto n = it->get<int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<int>(n);
}

inline std::optional<uint8_t> ByteField(const nlohmann::json& j, const char* key) {
  auto n = IntField(j, key);
  if (!n || *n < 0 || *n > 255) return std::nullopt;
  return static_cast<uint8_t>(*n);
}

namespace detail {
inline bool Numbers(const nlohmann::json& j, const char* key, size_t count) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != count) return false;
  // Each must fit a float: a peer's 1e300 would place an object at infinity.
  return std::all_of(it->begin(), it->end(), [](const nlohmann::json& x) { return FloatFromJson(x).has_value(); });
}
}  // namespace detail

inline std::optional<EventMessage> ReadEvent(const nlohmann::json& e) {
  auto code = ByteField(e, "c");
  auto actor = IntField(e, "a");
  if (!code || !actor) return std::nullopt;
  EventMessage m;
  m.code = *code;
  m.actor = *actor;
  if (e.contains("g")) {
    auto g = ByteField(e, "g");
    if (!g) return std::nullopt;
    m.group = *g;
  }
  if (e.contains("n")) {
    if (!e["n"].is_number_unsigned()) return std::nullopt;
    m.serial = e["n"].get<uint64_t>();
  }
  m.data = e.contains("d") ? e["d"] : nlohmann::json(nullptr);
  const auto& d = m.data;
  switch (m.code) {
    case kRpcEventCode:
      if (!IntField(d, "v") || !TextField(d, "m") || !d.contains("args") || !d["args"].is_array()) return std::nullopt;
      break;
    case kInstantiateEventCode:
      if (!TextField(d, "t") || !IntField(d, "v") || !ByteField(d, "g") || !detail::Numbers(d, "p", 3) || !detail::Numbers(d, "r", 4))
        return std::nullopt;
      break;
    case kDestroyEventCode:
      if (!IntField(d, "v")) return std::nullopt;
      break;
    default:
      // Custom content is a table (or nothing).
      if (!d.is_null() && !d.is_object()) return std::nullopt;
      break;
  }
  return m;
}

namespace detail {
// The top-level members of an event as the parser meets them, with no document built: what
// the broker's rule needs of a custom event, on the path of every one.
struct EventFields {
  enum class Kind : uint8_t { Absent, Null, Bool, Signed, Unsigned, Float, String, Object, Array };
  struct Field {
    Kind kind = Kind::Absent;
    int64_t i = 0;
    uint64_t u = 0;
  };
  Field c, a, g, n, u, d, other;
  Field* at = nullptr;  // the member whose value comes next
  int depth = 0;

  Field* Top() { return depth == 1 ? at : nullptr; }
  bool Value(Kind k) {
    if (Field* f = Top()) f->kind = k;
    return true;
  }
  bool null() { return Value(Kind::Null); }
  bool boolean(bool) { return Value(Kind::Bool); }
  bool number_integer(int64_t v) {
    if (Field* f = Top()) *f = {Kind::Signed, v, 0};
    return true;
  }
  bool number_unsigned(uint64_t v) {
    if (Field* f = Top()) *f = {Kind::Unsigned, 0, v};
    return true;
  }
  bool number_float(double, const std::string&) { return Value(Kind::Float); }
  bool string(std::string&) { return Value(Kind::String); }
  bool binary(nlohmann::json::binary_t&) { return Value(Kind::String); }
  bool start_object(size_t) {
    if (depth == 0) {
      depth = 1;
      return true;
    }
    Value(Kind::Object);
    ++depth;
    return true;
  }
  bool end_object() {
    --depth;
    return true;
  }
  bool start_array(size_t) {
    if (depth == 0) return false;  // not an object
    Value(Kind::Array);
    ++depth;
    return true;
  }
  bool end_array() {
    --depth;
    return true;
  }
  bool key(std::string& k) {
    if (depth != 1) return true;
    at = k == "c" ? &c : k == "a" ? &a : k == "g" ? &g : k == "n" ? &n : k == "u" ? &u : k == "d" ? &d : &other;
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  // As IntField reads it: an integer within int's range.
  static std::optional<int> Int(const Field& f) {
    if (f.kind == Kind::Unsigned) return f.u <= static_cast<uint64_t>(INT32_MAX) ? std::optional<int>(static_cast<int>(f.u)) : std::nullopt;
    if (f.kind == Kind::Signed && f.i >= INT32_MIN && f.i <= INT32_MAX) return static_cast<int>(f.i);
    return std::nullopt;
  }
  static bool Byte(const Field& f) {
    auto v = Int(f);
    return v && *v >= 0 && *v <= 255;
  }
};
}  // namespace detail

inline EventReading ReadPlayerEvent(std::string_view text, int seat, EventMessage* out) {
  if (!out) {
    // Without the event wanted, a custom event is read without building its document (the
    // client's own codes, whose data is checked in depth, are read below as a whole).
    if (text.size() > kMaxMessageBytes || text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF") ||
        engine::limits::JsonNestedDeeperThan(text, kMaxJsonDepth))
      return EventReading::Malformed;
    detail::EventFields f;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &f)) return EventReading::Malformed;
    using Kind = detail::EventFields::Kind;
    auto code = detail::EventFields::Int(f.c);
    auto actor = detail::EventFields::Int(f.a);
    if (!detail::EventFields::Byte(f.c) || !actor) return EventReading::Malformed;
    const bool own = *code == kRpcEventCode || *code == kInstantiateEventCode || *code == kDestroyEventCode;
    if (!own) {
      if (f.g.kind != Kind::Absent && !detail::EventFields::Byte(f.g)) return EventReading::Malformed;
      if (f.n.kind != Kind::Absent && f.n.kind != Kind::Unsigned) return EventReading::Malformed;
      if (f.d.kind != Kind::Absent && f.d.kind != Kind::Null && f.d.kind != Kind::Object) return EventReading::Malformed;
      if (*actor != seat) return EventReading::NotItsSeat;
      return f.u.kind != Kind::Absent ? EventReading::NamesAUser : EventReading::Relay;
    }
  }
  auto e = ParseMessage(text);
  auto event = e ? ReadEvent(*e) : std::nullopt;
  if (!event) return EventReading::Malformed;
  if (event->actor != seat) return EventReading::NotItsSeat;
  if (e->contains("u")) return EventReading::NamesAUser;
  const bool destroy = event->code == kDestroyEventCode;
  if (out) *out = std::move(*event);
  return destroy ? EventReading::ToKeeper : EventReading::Relay;
}

inline std::string RelayedEventText(std::string_view text, const std::string& user) {
  // Read whole as one object with members, the text ends in its closing brace and JSON's own
  // whitespace.
  const size_t close = text.find_last_not_of(" \t\r\n");
  std::string out;
  const std::string name = Dump(user);
  out.reserve(close + name.size() + 6);
  out.append(text.substr(0, close)).append(",\"u\":").append(name).push_back('}');
  return out;
}

}  // namespace protocol
}  // namespace engine::rooms
