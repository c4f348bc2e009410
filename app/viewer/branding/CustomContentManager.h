#pragma once
// Branding state for the whole run: the applied branding records of the profile, the
// loaded project and the selected gallery, and the current sprites the spot, warp and
// floor-plan views, the logo, splash and watermark images and the content manager read.
//
// Icons cascade: the selected gallery's own icon, else its project's, else the profile's;
// none keeps the view's built-in icon. An icon file that is missing or cannot be decoded
// gives none. Gallery selections may overlap: only the latest selection writes its icons,
// the loads of a superseded one are dropped. Main thread only; nothing is stored.
#include <cstdint>
#include <memory>
#include <string>

#include "records/Remote/ContentUpdateInfo.h"
#include "records/Remote/RemoteCustomSettings.h"
#include "records/Remote/RemoteSplashCustomContentInfo.h"
#include "engine/Routine.h"

namespace engine::ui {
class Sprite;
}

namespace Varnok::Pano {
class Gallery;
class Pano;
}  // namespace Varnok::Pano

namespace Varnok {

enum class CustomSettingsElements : int32_t {
  None = 0,
  BASE = 1,
  LOGO = 2,
  SPLASH = 4,
  LANDING_PANO = 8,
  WATERMARK = 16,
  WARP = 32,
  INFOSPOT = 64,
  IMAGESPOT = 128,
  VIDEOSPOT = 256,
  FLOORPLANSPOT = 512,
  WARP2 = 1024,
  SPLASH_PORTRAIT = 2048,
};
constexpr CustomSettingsElements operator|(CustomSettingsElements a, CustomSettingsElements b) {
  return static_cast<CustomSettingsElements>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(CustomSettingsElements set, CustomSettingsElements flag) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

// The icon sprites of one level (the profile or the loaded project); none: not set.
struct CustomSettings {
  std::shared_ptr<engine::ui::Sprite> Warp;
  std::shared_ptr<engine::ui::Sprite> InfoSpot;
  std::shared_ptr<engine::ui::Sprite> ImageSpot;
  std::shared_ptr<engine::ui::Sprite> VideoSpot;
  std::shared_ptr<engine::ui::Sprite> FloorplanSpot;
};

class CustomContentManager {
 public:
  static inline std::string loadedProjectId;  // "" after a project wipe
  static inline std::shared_ptr<CustomSettings> GlobalSettings = std::make_shared<CustomSettings>();
  static inline std::shared_ptr<RemoteCustomSettings> GlobalSettingsInfo = std::make_shared<RemoteCustomSettings>();
  static inline std::shared_ptr<CustomSettings> ProjectSettings;
  static inline std::shared_ptr<RemoteCustomSettings> ProjectSettingsInfo = std::make_shared<RemoteCustomSettings>();
  static inline std::shared_ptr<RemoteCustomSettings> GallerySettingsInfo = std::make_shared<RemoteCustomSettings>();
  static inline RemoteSplashCustomContentInfo DlinkSplashInfo;

  static inline std::shared_ptr<engine::ui::Sprite> Logo;
  static inline std::shared_ptr<engine::ui::Sprite> SplashScreenPortrait;
  static inline std::shared_ptr<Varnok::Pano::Pano> LandingPano;
  static inline std::shared_ptr<engine::ui::Sprite> Watermark;
  static inline std::shared_ptr<engine::ui::Sprite> Warp;
  static inline std::shared_ptr<engine::ui::Sprite> InfoSpot;
  static inline std::shared_ptr<engine::ui::Sprite> ImageSpot;
  static inline std::shared_ptr<engine::ui::Sprite> VideoSpot;
  static inline std::shared_ptr<engine::ui::Sprite> FloorplanSpot;
  static inline std::shared_ptr<engine::ui::Sprite> Warp2;

  static void Wipe();
  static void WipeGlobalSettings();
  static void WipeProjectSettings();
  static void WipeGallerySettings();
  static void WipeLoadedCustomSettings();

  // Applies the branding of the gallery that has become the selected one.
  static engine::Routine OnGallerySelected(std::shared_ptr<Varnok::Pano::Gallery> gallery);
  // Runs OnGallerySelected on the shared routine host; none does nothing.
  static void ReloadGalleryIcons(const std::shared_ptr<Varnok::Pano::Gallery>& gallery);
  static engine::Routine LoadGalleryCustomSettings(std::shared_ptr<RemoteCustomSettings> galleryCustomSettingInfo,
                                                   std::string galleryDir);
  static engine::Routine LoadProjectCustomSettings(std::shared_ptr<RemoteCustomSettings> projectCustomSettingInfo,
                                                   std::string projectDir, std::string projectId);
  static engine::Routine LoadGalleryIcon(std::string path, CustomSettingsElements element);
  static engine::Routine LoadProjectIcon(std::string path, CustomSettingsElements element);
  // Reloads one icon of the loaded project after its file arrived again; the current
  // sprites change only at the next RevalidateIcons.
  static engine::Routine ReloadProjectCustomSettingsElement(ContentType element, std::string path);
  // The cascade again; an icon the selected gallery defines itself stays.
  static void RevalidateIcons();

  // Decodes the file into *out, none for a missing or undecodable file. The sprite owns its
  // texture: the texture is released when the last holder lets the sprite go (a wipe, a
  // newer picture in its place, the end of the app).
  static engine::Routine LoadSprite(std::string path, std::shared_ptr<std::shared_ptr<engine::ui::Sprite>> out);

  // Handler of UserInfo::E_Set: new empty global settings, then the download for the
  // current user's branding profile (empty without a user) and the current link's branding.
  static void DownloadGlobalSettings();
  static int DownloadsStarted() { return downloadsStarted_; }

  // Back to the state at start (tests, and the app's reset).
  static void Reset();
  static void ResetCurrentBranding() { Wipe(); }

 private:
  static inline int downloadsStarted_ = 0;
  // Bumped by every gallery selection; a load of an older one writes nothing.
  static inline uint64_t selection_ = 0;
};

}  // namespace Varnok
