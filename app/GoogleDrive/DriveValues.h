#pragma once
// The drive's value forms that the client and the credentials plug-in both read: typed
// JSON fields and the stored expiry dates.
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

namespace drive_values {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;
using Text = std::optional<std::string>;

// ISO-8601 UTC ("2026-12-27T18:45:04Z"); the largest date is "9999-12-31T23:59:59Z", the
// smallest "0001-01-01T00:00:00Z".
std::string FormatDate(TimePoint date);
// ISO-8601 (with "Z", optional fractions) and the older local forms ("MM/dd/yyyy
// HH:mm:ss", with AM/PM, "dd-MM-yyyy"); none when unparsable.
std::optional<TimePoint> ParseDate(const std::string& text);
// ISO-8601 UTC only, as the drive's file records give their dates.
std::optional<TimePoint> ParseIsoDate(const std::string& text);

// The field as T; T{} when missing or of another kind.
template <class T, class J>
T TryGet(const J& object, const std::string& key) {
  if (!object.is_object()) return T{};
  auto it = object.find(key);
  if (it == object.end()) return T{};
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Text>) {
    if (it->is_string()) return it->template get<std::string>();
  } else if constexpr (std::is_same_v<T, int32_t>) {
    if (it->is_number_integer()) {
      auto v = it->template get<int64_t>();
      if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->template get<bool>();
  } else {
    return it->template get<T>();
  }
  return T{};
}

}  // namespace drive_values
