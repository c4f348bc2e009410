/*
 * Builds and parses the MQTT topic names and JSON values that rooms exchange, without keeping
 * state between calls. Names pass through EncodeLevel before they become topic levels, and
 * ParsePlayerTopic takes a player's topic apart again, using DecodeLevel to check the user. ToJson
 * and FromJson are a pair: the JSON carries a short type key, so a value comes back as the type it
 * left as. Malformed input gives nullopt, a fallback or a skipped entry, so callers have to check
 * what they get.
 */
#include "engine/rooms/Protocol.h"

#include <cmath>

namespace engine::rooms::protocol {

namespace {
// A character's position is its 6-bit value; encoding indexes the table and decoding searches it,
// so the order must not change.
const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and a tail of one or two bytes is padded with '='. The
// single byte 0x4D gives 19 and 16, hence "TQ==".
std::string Base64(const Bytes& in) {
  std::string out;
  size_t i = 0;
  // Adding to i rather than subtracting from size() keeps an empty input from wrapping around; it
  // then matches neither tail case and yields "".
  for (; i + 2 < in.size(); i += 3) {
    uint32_t n = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kB64[(n >> s) & 63];
  }
  if (i + 1 == in.size()) {
    uint32_t n = in[i] << 16;
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t n = (in[i] << 16) | (in[i + 1] << 8);
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    out += kB64[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<Bytes> Unbase64(const std::string& in) {
  if (in.size() % 4 != 0) return std::nullopt;
  Bytes out;
  uint32_t n = 0;
  int bits = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '=') {
      // Padding may begin only in the last two characters, and decoding ends there.
      if (i + 2 < in.size()) return std::nullopt;
      break;
    }
    // The length of 64 leaves the table's terminating NUL out of the search, so a NUL in the input
    // is refused.
    const char* p = std::char_traits<char>::find(kB64, 64, c);
    if (!p) return std::nullopt;
    n = (n << 6) | static_cast<uint32_t>(p - kB64);
    bits += 6;
    // n is never cleared: older bits shift out at the top and the mask picks the newest whole
    // byte. "TQ==" gathers 12 bits, 1232; shifted right by 4 that is 0x4D, and the 4 spare bits
    // are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((n >> bits) & 0xFF));
    }
  }
  return out;
}

bool Plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}
}  // namespace

std::string Root(const std::string& app, const std::string& version, const std::string& region) {
  return EncodeLevel(app) + "/" + EncodeLevel(version) + "/" + EncodeLevel(region);
}

// Escapes every byte outside Plain, including '/', '+' and '#', which MQTT gives a meaning, and
// '%' itself. "a/b" becomes "a%2Fb" and stays a single level.
std::string EncodeLevel(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte of 0x80 or more gives a hex index of 0 to 15 instead of a negative
  // one.
  for (unsigned char c : name) {
    if (Plain(static_cast<char>(c))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Accepts only Plain characters and '%' with two upper-case hex digits: "a%2Fb" gives "a/b", while
// "%2f", a cut-off "%2" or a bare space gives nullopt.
std::optional<std::string> DecodeLevel(const std::string& level) {
  std::string out;
  for (size_t i = 0; i < level.size(); ++i) {
    char c = level[i];
    if (c == '%') {
      if (i + 2 >= level.size()) return std::nullopt;
      auto nib = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      int hi = nib(level[i + 1]), lo = nib(level[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (Plain(c)) {
      out += c;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The length limit counts bytes, not characters. Control characters are refused, but UTF-8 bytes
// from 0x80 up pass.
bool ValidRoomName(const std::string& name) {
  if (name.empty() || name.size() > kMaxRoomNameLength) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string RequestTopic(const std::string& root, const std::string& user) {
  return root + "/p/" + EncodeLevel(user) + "/req";
}
std::string PlayerStatusTopic(const std::string& root, const std::string& user, const std::string& connection) {
  return root + "/p/" + EncodeLevel(user) + "/status/" + EncodeLevel(connection);
}
// `to` is appended as given, unlike user and room, so a slash in it adds a level.
std::string EventTopic(const std::string& root, const std::string& user, const std::string& room,
                       const std::string& to) {
  return root + "/p/" + EncodeLevel(user) + "/ev/" + EncodeLevel(room) + "/" + to;
}
// The '+' stands for exactly one level, here any user. The room is encoded and cannot bring in a
// wildcard of its own.
std::string EventFilter(const std::string& root, const std::string& room, const std::string& to) {
  return root + "/p/+/ev/" + EncodeLevel(room) + "/" + to;
}
std::string RelayedEventTopic(const std::string& root, const std::string& room, const std::string& to) {
  return root + "/k/ev/" + EncodeLevel(room) + "/" + to;
}
std::string KeeperStatusTopic(const std::string& root) { return root + "/k/status"; }
std::string LobbyTopic(const std::string& root) { return root + "/k/lobby"; }
std::string RoomTopic(const std::string& root, const std::string& room) { return root + "/k/room/" + EncodeLevel(room); }
std::string AnswerTopic(const std::string& root, const std::string& user) { return root + "/k/to/" + EncodeLevel(user); }
std::string AnswerTopic(const std::string& root, const std::string& user, const std::string& connection) {
  return AnswerTopic(root, user) + "/" + EncodeLevel(connection);
}

// With root "a/1/eu", the topic "a/1/eu/p/bob/ev/r%201/all" gives user "bob" and rest {"ev",
// "r%201", "all"}. The levels in rest stay encoded.
std::optional<PlayerTopic> ParsePlayerTopic(const std::string& root, const std::string& topic) {
  std::string prefix = root + "/p/";
  if (topic.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::vector<std::string> levels;
  size_t at = prefix.size();
  // Pushes at least one level, even an empty one, so levels[0] below exists.
  while (true) {
    size_t slash = topic.find('/', at);
    levels.push_back(topic.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  auto user = DecodeLevel(levels[0]);
  // The broker's ACL vouches for the level as written (it is the sender's own user name),
  // so only a level that is the name as is names a user: "%61lice" is not alice.
  if (!user || user->empty() || *user != levels[0]) return std::nullopt;
  PlayerTopic out;
  out.user = *user;
  out.rest.assign(levels.begin() + 1, levels.end());
  return out;
}

// Null and booleans stand for themselves; the other types become an object with one key naming the
// type, which keeps a uint8_t 5, {"u8": 5}, apart from an int32_t 5, {"i": 5}. A lone float that
// is not finite is sent as 0.
nlohmann::json ToJson(const Value& v) {
  using nlohmann::json;
  return std::visit(
      [](const auto& x) -> json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
        else if constexpr (std::is_same_v<T, bool>) return x;
        else if constexpr (std::is_same_v<T, uint8_t>) return json{{"u8", x}};
        else if constexpr (std::is_same_v<T, int32_t>) return json{{"i", x}};
        else if constexpr (std::is_same_v<T, float>) return json{{"f", std::isfinite(x) ? x : 0.0f}};
        else if constexpr (std::is_same_v<T, std::string>) return json{{"s", x}};
        else if constexpr (std::is_same_v<T, glm::vec3>) return json{{"v3", {x.x, x.y, x.z}}};
        else return json{{"bin", Base64(x)}};
      },
      v);
}

int IntOr(const nlohmann::json& object, const char* key, int fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  // Unsigned numbers are compared as uint64_t first: read as int64_t, 18446744073709551615 would
  // turn into -1 and pass the range check.
  if (it->is_number_unsigned()) {
    const uint64_t n = it->get<uint64_t>();
    return n <= static_cast<uint64_t>(INT32_MAX) ? static_cast<int>(n) : fallback;
  }
  if (!it->is_number_integer()) return fallback;
  const int64_t n = it->get<int64_t>();
  return n >= INT32_MIN && n <= INT32_MAX ? static_cast<int>(n) : fallback;
}

std::optional<Value> FromJson(const nlohmann::json& j) {
  if (j.is_null()) return Value{};
  if (j.is_boolean()) return Value{j.get<bool>()};
  // Exactly one key is required, so begin() below is valid and the type is unambiguous.
  if (!j.is_object() || j.size() != 1) return std::nullopt;
  const std::string key = j.begin().key();
  const nlohmann::json& v = j.begin().value();
  if (key == "u8" && v.is_number_unsigned() && v.get<uint64_t>() <= 255) return Value{static_cast<uint8_t>(v.get<uint64_t>())};
  if (key == "i" && v.is_number_integer()) {
    auto n = v.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return Value{static_cast<int32_t>(n)};
  }
  if (key == "f") {
    if (auto f = FloatFromJson(v)) return Value{*f};
    return std::nullopt;
  }
  if (key == "s" && v.is_string()) return Value{v.get<std::string>()};
  if (key == "v3" && v.is_array() && v.size() == 3) {
    // One component that fails to convert rejects the whole vector.
    auto x = FloatFromJson(v[0]), y = FloatFromJson(v[1]), z = FloatFromJson(v[2]);
    if (x && y && z) return Value{glm::vec3(*x, *y, *z)};
    return std::nullopt;
  }
  if (key == "bin" && v.is_string())
    if (auto b = Unbase64(v.get<std::string>())) return Value{*b};
  return std::nullopt;
}

nlohmann::json ToJson(const PropertyTable& t) {
  auto out = nlohmann::json::object();
  for (auto& [k, v] : t) out[k] = ToJson(v);
  return out;
}

// An entry that FromJson refuses is left out while the others are kept; anything but an object
// gives an empty table.
PropertyTable TableFromJson(const nlohmann::json& j) {
  PropertyTable out;
  if (!j.is_object()) return out;
  for (auto& [k, v] : j.items())
    if (auto value = FromJson(v)) out[k] = *value;
  return out;
}

// Cuts to at most maxBytes without splitting a character: "aé" is 61 C3 A9, so a limit of 2 lands
// on A9, steps back to C3 and returns "a".
std::string CutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // Back off continuation bytes to the start of the character that does not fit.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// A missing key and a value of another type both give nullopt, so the caller can tell either from
// an explicit false.
std::optional<bool> BoolField(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace engine::rooms::protocol
