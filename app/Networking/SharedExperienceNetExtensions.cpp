/*
 * Looks up typed values in a room's property table without throwing, so a missing key or a value
 * of another type gives the fallback.
 */
#include "Networking/SharedExperienceNetExtensions.h"

namespace Networking {

::FollowMode SharedExperienceNetExtensions::GetFollowMode(const Room& room) {
  auto it = room.CustomProperties.find("followMode");
  // An int from 0 to 3 is cast; 7 or a string falls through to Sticky.
  if (it != room.CustomProperties.end())
    if (const int* value = std::get_if<int>(&it->second))
      if (*value >= 0 && *value <= 3) return static_cast<::FollowMode>(*value);
  return ::FollowMode::Sticky;
}

std::optional<float> SharedExperienceNetExtensions::GetLandingAngleOverride(const Room& room) {
  auto it = room.CustomProperties.find("LandingAngle");
  if (it == room.CustomProperties.end()) return std::nullopt;
  if (const float* value = std::get_if<float>(&it->second)) return *value;
  // A whole number counts too: int 90 gives 90.0f.
  if (const int* value = std::get_if<int>(&it->second)) return static_cast<float>(*value);
  return std::nullopt;
}

}  // namespace Networking
