#pragma once
// Readers of the shared-session room and player properties, with their defaults. The
// text and float readers fail (std::bad_variant_access) when a property holds a value of
// another type; every writer in the system writes the types of the property catalogue.
#include <memory>
#include <optional>
#include <string>

#include "NetworkService/NetworkService.h"
#include "records/Remote/RemoteEnums.h"
#include "foundation/startup/VrDevice.h"

namespace Varnok::Pano {
class Gallery;
}

namespace Networking {

struct SharedExperienceNetExtensions {
  // "followMode" as a FollowMode; Sticky when absent or not convertible.
  static ::FollowMode GetFollowMode(const PropertyTable& roomProperties);
  static ::FollowMode GetFollowMode(const Room& room) { return GetFollowMode(room.CustomProperties); }
  static ::FollowMode GetFollowMode(const RoomInfo& room) { return GetFollowMode(room.CustomProperties); }
  // "guidedSession", "panoId", "galleryId": empty text when absent.
  static std::string GetGuidedSessionKey(const PropertyTable& roomProperties);
  static std::string GetPanoId(const PropertyTable& properties);
  static std::string GetGalleryId(const PropertyTable& roomProperties);
  // "videoTime"; 0 when absent.
  static float GetVideoTime(const Room& room);
  // "LandingAngle" in degrees; none when absent or unreadable.
  static std::optional<float> GetLandingAngleOverride(const Room& room);
  static std::string GetPanoId(const Player& player) { return GetPanoId(player.CustomProperties()); }
  // Player "SEVersion"; 1 when absent or unreadable.
  static int GetSEVersion(const Player& player);
  // Player "Platform" as a device model, else "IsNativeUser": see the rules in the .cpp.
  static Varnok::VrDevice::VrModel GetVRDeviceModel(const Player* player);
  // The guided-session key of a gallery, from its forced follow mode, the user record's
  // and its space (defined with the session manager, which alone needs the gallery).
  static std::string GetGuidedSessionKey(const std::shared_ptr<Varnok::Pano::Gallery>& gallery);
};

}  // namespace Networking
