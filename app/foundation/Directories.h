#pragma once
// The cache folders under the persistent data folder. Paths are fixed, and the folders
// created, on first use; each ends with "/". USER_GALLERIES follows the current user.
#include <functional>
#include <optional>
#include <string>

namespace Varnok {

class Directories {
 public:
  static const std::string& THUMBNAILS();
  static const std::string& PANOS();
  static const std::string& REMOTE_GALLERIES_BASE();
  static const std::string& PACKAGES();
  static const std::string& GDRIVE_PANOS();
  static const std::string& USER_PROFILES();
  static const std::string& HEATMAPS();
  static const std::string& KAFKA_CACHE_DIR();
  // REMOTE_GALLERIES_BASE plus the current user's name mapped to a safe folder name and
  // "/", or REMOTE_GALLERIES_BASE alone without a current user. Not created here.
  static std::string USER_GALLERIES();
  // The shared storage root ("/sdcard/" on the phone).
  static std::string PUBLIC_SPACE();

  // Fixes the paths again from the current persistent data folder (tests, the runner).
  static void Reinitialize();

  // Who the current user is lives above the foundation: the user record fills this in
  // (UserInfo::ConnectDirectories). Without a source there is no current user.
  using UserNameSource = std::function<std::optional<std::string>()>;
  static void SetCurrentUserSource(UserNameSource source);
  // Forgets the paths and the user source.
  static void Reset();
};

}  // namespace Varnok
