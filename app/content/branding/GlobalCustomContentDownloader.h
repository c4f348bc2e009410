#pragma once
// Fetches the branding files of the user's profile and of the tour opened by a link, keeps
// the last applied profile record ("profileInfo.json" in the profile's folder) and turns
// the files into the branding state's sprites and landing pano. One pass runs at a time;
// IsDownloading is true while it runs (the splash flows and login dialogs wait on it).
//
// The link's logo, portrait splash, landing pano and watermark win over the profile's;
// the icons come from the profile only. Profile, tour and element ids must each name one
// file or folder (engine::paths::IsSafeName): an element whose id does not is refused
// (logged, never fetched), a profile or tour whose id does not counts as none.
//
// A new start while a pass runs replaces the pass, unless nothing changed (same records,
// no change flags): then the running pass goes on. Elements still forced by a replaced
// pass stay forced in its successor, and one output path never has two transfers at once:
// a fetch of a path already on its way waits for that transfer.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "records/Remote/ContentInfo.h"
#include "records/Remote/RemoteCustomSettings.h"
#include "records/Remote/RemoteSplashCustomContentInfo.h"
#include "engine/Delegate.h"
#include "engine/Json.h"
#include "engine/Routine.h"

namespace Varnok {

class GlobalCustomContentDownloader {
 public:
  static inline bool IsDownloading = false;
  // Fetch through the platform's background download service (a developer switch).
  static inline bool UseSystemDownloader = false;
  // Raised after a pass loaded or cleared the logo, portrait splash or watermark, and
  // after the wipes for no profile and no user record.
  static inline engine::Delegate<void()> E_OnLogoUpdated;
  static inline engine::Delegate<void()> E_OnSplashUpdated;
  static inline engine::Delegate<void()> E_OnWatermarkUpdated;

  // The profile and link branding as JSON records (null: none); returns at once.
  static void DownloadCustomContent(const engine::json::Json& profile, const engine::json::Json& linkSettings);
  static void DownloadCustomContent(std::shared_ptr<RemoteCustomSettings> globalSettings,
                                    std::optional<RemoteSplashCustomContentInfo> dlinkSettings);

  // USER_PROFILES + id + "/"; none for an id that names no folder.
  static std::optional<std::string> GetProfileInfoDir(const std::string& profileId);
  static std::optional<std::string> GetProfileInfoFilepath(const std::string& profileId);
  // The stored record of that profile; a new empty record when there is none or it is unreadable.
  static std::shared_ptr<RemoteCustomSettings> GetCachedProfile(const std::string& profileId);
  // Wipes the branding state and raises the three events.
  static void WipeLoadedUserProfile();
  // The profile's change flags (CustomSettingsElements bits); stores the record when it changed.
  static int32_t UpdateGlobalCustomSettings(const RemoteCustomSettings& newSettings);
  // The link's change flags against the applied link record; 0 without a deep link.
  static int32_t UpdateDlinkSplashCustomSettings(const std::optional<RemoteSplashCustomContentInfo>& newDlinkCustomSettings);
  static bool HasContentChanged(const std::optional<ContentInfo>& c1, const std::optional<ContentInfo>& c2);
  static void TryRemoveFile(const std::string& dirpath, const std::optional<ContentInfo>& content);
  // Fetches one file; its outcome is not reported (the pass looks at the file).
  static engine::Routine DownloadCoroutine(std::string url, std::string outputPath);
  static engine::Routine DownloadGlobalCustomContentCoroutine(std::shared_ptr<RemoteCustomSettings> newUserSettings,
                                                              int32_t updatedElements,
                                                              RemoteSplashCustomContentInfo newDlinkInfo,
                                                              int32_t updatedDlinkElements);

  static void Reset() {
    IsDownloading = false;
    UseSystemDownloader = false;
    E_OnLogoUpdated = nullptr;
    E_OnSplashUpdated = nullptr;
    E_OnWatermarkUpdated = nullptr;
    _downloadCoroutine = {};
    _running = {};
    _transfers.clear();
  }

  // ---- What a running pass was started with, and the transfers on their way.
  struct Pass {
    std::string profileText;  // the records as JSON, to tell an unchanged start
    std::string linkText;
    int32_t profileFlags = 0;  // elements still to force
    int32_t linkFlags = 0;
  };
  struct Transfer {
    std::string url;
    std::shared_ptr<bool> done;
  };
  static inline engine::Coroutine _downloadCoroutine;
  static inline std::optional<Pass> _running;
  static inline std::map<std::string, Transfer> _transfers;  // by output path
};

}  // namespace Varnok
