/*
 * Turns the loosely typed property tables of rooms and players into plain values, with a fallback
 * for a missing key. The readers look keys up through Find, which treats a null value like an
 * absent key. Numbers that may arrive in several types pass through AsInteger and are
 * range-checked before they are cast. Nothing here writes a property.
 */
#include "NetworkService/SharedExperienceNetExtensions.h"

#include <charconv>
#include <cmath>

namespace Networking {

namespace {
const PropertyValue* Find(const PropertyTable& t, const char* key) {
  auto it = t.find(key);
  return it == t.end() || std::holds_alternative<std::monostate>(it->second) ? nullptr : &it->second;
}

std::string Text(const PropertyTable& t, const char* key) {
  const PropertyValue* v = Find(t, key);
  return v ? std::get<std::string>(*v) : std::string();
}

// The whole text must be the number: "12" gives 12, while "12a", " 12", empty text and a value
// beyond 64 bits give none.
std::optional<int64_t> ParseInt(const std::string& s) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// The value as a 32-bit integer, as a general conversion would give it.
std::optional<int64_t> AsInteger(const PropertyValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* b = std::get_if<uint8_t>(&v)) return *b;
  // Rounds to the nearest integer, halves away from zero, so 2.5 gives 3; NaN and the infinities
  // give none.
  if (auto* f = std::get_if<float>(&v)) return std::isfinite(*f) ? std::optional<int64_t>(std::llround(*f)) : std::nullopt;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v)) return ParseInt(*s);
  return std::nullopt;
}
}  // namespace

::FollowMode SharedExperienceNetExtensions::GetFollowMode(const PropertyTable& props) {
  const PropertyValue* v = Find(props, "followMode");
  if (!v) return ::FollowMode::Sticky;
  auto n = AsInteger(*v);
  // Checked before the cast, so 4 or -1 falls back to Sticky.
  if (n && *n >= 0 && *n <= 3) return static_cast<::FollowMode>(*n);
  return ::FollowMode::Sticky;
}

std::string SharedExperienceNetExtensions::GetGuidedSessionKey(const PropertyTable& p) { return Text(p, "guidedSession"); }
std::string SharedExperienceNetExtensions::GetPanoId(const PropertyTable& p) { return Text(p, "panoId"); }
std::string SharedExperienceNetExtensions::GetGalleryId(const PropertyTable& p) { return Text(p, "galleryId"); }

float SharedExperienceNetExtensions::GetVideoTime(const Room& room) {
  const PropertyValue* v = Find(room.CustomProperties, "videoTime");
  return v ? std::get<float>(*v) : 0.0f;
}

std::optional<float> SharedExperienceNetExtensions::GetLandingAngleOverride(const Room& room) {
  const PropertyValue* v = Find(room.CustomProperties, "LandingAngle");
  if (!v) return std::nullopt;
  if (const float* f = std::get_if<float>(v)) return *f;
  // Whole degrees may arrive as an integer: 90 is read as 90.0.
  if (const int32_t* i = std::get_if<int32_t>(v)) return static_cast<float>(*i);
  return std::nullopt;
}

int SharedExperienceNetExtensions::GetSEVersion(const Player& player) {
  const PropertyValue* v = Find(player.CustomProperties(), "SEVersion");
  if (!v) return 1;
  auto n = AsInteger(*v);
  // A number that does not fit 32 bits, such as the text "3000000000", counts as unreadable and
  // gives 1.
  return n && *n >= INT32_MIN && *n <= INT32_MAX ? static_cast<int>(*n) : 1;
}

Varnok::VrDevice::VrModel SharedExperienceNetExtensions::GetVRDeviceModel(const Player* player) {
  using M = Varnok::VrDevice::VrModel;
  if (!player) return M::Unknown;
  const auto& props = player->CustomProperties();
  if (const PropertyValue* v = Find(props, "Platform")) {
    const auto* s = std::get_if<std::string>(v);
    if (!s) return M::Unknown;
    static const std::pair<const char*, M> names[] = {
        {"Unknown", M::Unknown}, {"GearVR", M::GearVR},   {"OculusRift", M::OculusRift}, {"Cardboard", M::Cardboard},
        {"Daydream", M::Daydream}, {"OculusGO", M::OculusGO}, {"HTCVive", M::HTCVive},   {"NonVRWin", M::NonVRWin},
        {"Web", M::Web},         {"OculusQuest", M::OculusQuest}};
    for (auto& [name, model] : names)
      if (*s == name) return model;
    // Text that matches no name is tried as the model's number, so "3" gives the model whose value
    // is 3.
    if (auto n = ParseInt(*s); n && *n >= INT32_MIN && *n <= INT32_MAX) return static_cast<M>(*n);
    return M::Unknown;
  }
  // Without a platform, a player flagged as native has an unknown model; the others are taken for
  // web users.
  if (const PropertyValue* v = Find(props, "IsNativeUser"))
    if (const bool* b = std::get_if<bool>(v); b && *b) return M::Unknown;
  return M::Web;
}

}  // namespace Networking
