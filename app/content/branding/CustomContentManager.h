#pragma once
// Branding of the current user, link, projects and galleries. So far the global settings
// download that follows every change of the current user, and the current branding that
// the warp, spot and floor-plan views read: the gallery's settings record and the
// sprites (none: not loaded).
#include <memory>

class RemoteCustomSettings;

namespace engine::ui {
class Sprite;
}

namespace Varnok {

class CustomContentManager {
 public:
  // Handler of UserInfo::E_Set: new empty global settings, then the download for the
  // current user's branding profile (empty without a user) and the current link's branding.
  static void DownloadGlobalSettings();
  static int DownloadsStarted() { return downloadsStarted_; }
  static void Reset() { downloadsStarted_ = 0; }

  static inline std::shared_ptr<RemoteCustomSettings> GallerySettingsInfo;
  static inline std::shared_ptr<engine::ui::Sprite> Warp;
  static inline std::shared_ptr<engine::ui::Sprite> Warp2;
  // The spot and floor-plan marker icons the spot views and the floor plan read.
  static inline std::shared_ptr<engine::ui::Sprite> ImageSpot;
  static inline std::shared_ptr<engine::ui::Sprite> InfoSpot;
  static inline std::shared_ptr<engine::ui::Sprite> VideoSpot;
  static inline std::shared_ptr<engine::ui::Sprite> FloorplanSpot;
  // Drops the current branding (tests, sign-out).
  static void ResetCurrentBranding() {
    GallerySettingsInfo.reset();
    Warp.reset();
    Warp2.reset();
    ImageSpot.reset();
    InfoSpot.reset();
    VideoSpot.reset();
    FloorplanSpot.reset();
  }

 private:
  static inline int downloadsStarted_ = 0;
};

}  // namespace Varnok
