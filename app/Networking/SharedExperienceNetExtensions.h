#pragma once
// Reads of the shared-session room properties.
#include <optional>

#include "Networking/NetworkService.h"
#include "content/Remote/RemoteEnums.h"

namespace Networking {

struct SharedExperienceNetExtensions {
  // "followMode" as a FollowMode; Sticky when absent or unreadable.
  static ::FollowMode GetFollowMode(const Room& room);
  // "LandingAngle" in degrees; none when absent or unreadable.
  static std::optional<float> GetLandingAngleOverride(const Room& room);
};

}  // namespace Networking
