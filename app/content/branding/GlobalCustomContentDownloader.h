#pragma once
// The global branding download. The download itself comes with the content service; this
// keeps the busy flag the splash flows wait on (false: nothing is downloading) and the
// events the logo, splash and watermark images follow.
#include "engine/Delegate.h"
#include "engine/Json.h"

namespace Varnok {

class GlobalCustomContentDownloader {
 public:
  static inline bool IsDownloading = false;
  // Downloads through the platform's download service (a developer switch).
  static inline bool UseSystemDownloader = false;
  static inline engine::Delegate<void()> E_OnLogoUpdated;
  static inline engine::Delegate<void()> E_OnSplashUpdated;
  static inline engine::Delegate<void()> E_OnWatermarkUpdated;
  // Starts the download of the profile's and the link's branding.
  static void DownloadCustomContent(const engine::json::Json& profile, const engine::json::Json& linkSettings);
  static void Reset() {
    IsDownloading = false;
    UseSystemDownloader = false;
    E_OnLogoUpdated = nullptr;
    E_OnSplashUpdated = nullptr;
    E_OnWatermarkUpdated = nullptr;
  }
};

}  // namespace Varnok
