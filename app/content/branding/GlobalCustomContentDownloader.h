#pragma once
// The global branding download. The download itself comes with the content service; this
// keeps the busy flag the splash flows wait on (false: nothing is downloading).
#include "engine/Json.h"

namespace Varnok {

class GlobalCustomContentDownloader {
 public:
  static inline bool IsDownloading = false;
  // Downloads through the platform's download service (a developer switch).
  static inline bool UseSystemDownloader = false;
  // Starts the download of the profile's and the link's branding.
  static void DownloadCustomContent(const engine::json::Json& profile, const engine::json::Json& linkSettings);
};

}  // namespace Varnok
