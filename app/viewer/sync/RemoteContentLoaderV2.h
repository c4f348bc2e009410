#pragma once
// The synchroniser between the portal and the device cache: the records of every cached
// gallery and project, their hand-over to the viewer's libraries, the outdated-gallery
// store and the depth-map override file, the loading-status bits, and starting, aborting
// and disabling synchronisation. Static, main thread only; the state lives for the run
// and Reset() puts it back as at start (tests).
//
// Start-up from the cache, as the content loader drives it: LoadDepthmapSettingsOverride,
// LoadCachedData, LoadCachedContent(USER_GALLERIES), EnableAllCachedContent, one frame,
// StartSync. Cached tours open that way without a network.
//
// Hand-over goes to the content manager through ContentManagerLink::Library; without a
// content manager hand-overs only record the gallery or project in the cache's records. Content newly built from the cache is raised through
// E_OnSingleContentLoaded, through which the content manager adds it to its libraries.
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "records/Remote/ContentUpdateInfo.h"
#include "records/Remote/DepthContentInfo.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemoteProject.h"
#include "records/portal/GalleriesJsonQuery.h"
#include "records/sync/FileDownloadRequest.h"
#include "engine/Delegate.h"
#include "engine/Task.h"

namespace Varnok::Pano {
class ViewableContent;
}
class RemoteData;

namespace Varnok {

// Loading-status bits of the synchroniser.
enum class RemoteContentLoadingStatus : int32_t {
  None = 0,
  LateContentJson = 1,     // a link's document is being fetched
  ContentDownload = 2,     // gallery or project files
  ThumbnailsDownload = 4,  // the thumbnail pass
};

class RemoteContentLoaderV2 {
 public:
  static inline std::map<std::string, std::shared_ptr<RemoteGallery>> outdatedGalleries;
  static inline bool _notifiedAboutNetworkError = false;
  static inline float _lastCorruptedDataNotif = 0;
  static inline float SyncLoopStartTime = 0;
  static inline int MinSyncLoopInterval = 5;
  static inline bool SyncEnabled = false;
  static inline bool SyncDisabled = false;
  // Taken from the saved developer settings at the class set-up (the first load or start);
  // the developer panel's switch writes it at run time.
  static inline bool UseSystemDownloader = false;
  static inline engine::Delegate<void()> E_OnFinished;
  static inline engine::Delegate<void()> E_OnDownloadStarted;
  static inline engine::Delegate<void(std::shared_ptr<Varnok::Pano::ViewableContent>)> E_OnSingleContentLoaded;
  static inline bool IsDownloadingContent = false;
  static inline bool InitDone = false;
  static inline bool NoConnection = false;
  // The last sync problem written to the log, by query: the same one again is not
  // repeated every pass, and the first good answer after one says so.
  static inline std::map<std::string, std::string> _loggedSyncProblems;
  static inline int32_t LoadingStatus = 0;
  static inline std::string RecentSyncQueryId = "None";
  // A none entry is the default query (the signed-in user's own galleries).
  static inline std::vector<std::optional<GalleriesJsonQuery>> RefreshQueries;
  static inline std::queue<std::optional<GalleriesJsonQuery>> SyncQueue;
  static inline std::map<std::string, std::shared_ptr<RemoteGallery>> CachedGalleries;
  static inline std::map<std::string, std::shared_ptr<RemoteProject>> CachedProjects;
  static inline std::queue<std::string> GalleriesDownloadQueue;
  static inline std::queue<std::string> ProjectsDownloadQueue;
  static inline std::map<std::string, GalleryUpdateInfo> GalleriesToDownload;
  static inline std::map<std::string, ProjectUpdateInfo> ProjectsToDownload;
  static inline std::queue<std::string> ThumbnailsDownloadQueue;
  static inline std::map<std::string, GalleryUpdateInfo> ThumbnailsToDownload;
  static inline std::set<std::string> GalleriesToRemove;
  static inline std::set<std::string> ProjectsToRemove;
  static inline std::shared_ptr<engine::CancellationTokenSource> _syncCancellationTokenSource;
  static inline std::shared_ptr<engine::CancellationTokenSource> _cotentDownloadCancellationTokenSource;
  static inline std::string _currentGalleryDownload;
  static inline std::string _currentThumbnailDownload;
  static inline bool _syncingThumbnails = false;
  static inline std::shared_ptr<FileDownloadProgress> ContentFileDownloadProgress;
  static inline int FilesToDownloadForCurrentGallery = 0;
  static inline int FileDownloadIndexForCurrentGallery = 0;
  // A query that fails this often in one pass (no connection and HTTP errors aside) is left
  // until the next pass; each retry waits RetryBackoffMs times 2^(attempt - 1) first.
  static inline int MaxQueryRetriesPerPass = 3;
  static inline int RetryBackoffMs = 500;
  static inline std::map<std::string, int> _queryAttempts;  // failures per query this pass
  // The last document each query's file was written from, with its parse: a pass that
  // fetches the same bytes again compares the kept records and parses nothing.
  struct AppliedDocument {
    std::string json;
    std::shared_ptr<RemoteData> data;
  };
  static inline std::map<std::string, AppliedDocument> _appliedDocuments;  // by document path
  // Loaded from "depthOverride.json"; none until loaded.
  static inline std::optional<std::vector<DepthmapSettingsOverrideInfo>> DepthmapSettingsOverrideInfos;

  static int RefreshQueriesCount() { return static_cast<int>(RefreshQueries.size()); }
  static bool JsonSyncRunning() { return _syncCancellationTokenSource != nullptr; }
  static bool ContentSyncRunning() { return _cotentDownloadCancellationTokenSource != nullptr; }

  static void LoadDepthmapSettingsOverride();
  static void SaveDepthmapDettingsOverride();
  static void LoadCachedData();
  static void LoadJsonFromPath(const std::string& path);
  static void LoadOutdatedJsonFromPath(const std::string& path);
  static void LoadCachedContent(const std::string& cachedContentPath);
  static void EnableAllCachedContent();
  static void OnProjectDownloaded(const std::shared_ptr<RemoteProject>& remoteProject, bool CustomContentComplete);
  static void OnGalleryDownloaded(const std::shared_ptr<RemoteGallery>& remoteGallery, bool allContentAvailable);
  static void SaveOutdatedJson();
  static void OnDownloadStarted(int32_t loadingStatus);
  static void OnDownloadFinished(int32_t loadingStatus);
  static void OnDownloadStarted(RemoteContentLoadingStatus s) { OnDownloadStarted(static_cast<int32_t>(s)); }
  static void OnDownloadFinished(RemoteContentLoadingStatus s) { OnDownloadFinished(static_cast<int32_t>(s)); }

  static void StartSync();

  // ---- The document loop: passes at least MinSyncLoopInterval s apart over RefreshQueries.
  // Each query's document is fetched, parsed off the main thread, stored and compared with
  // the cache; what no applied document of a pass lists is removed at the pass end. A pass
  // whose queries failed (no connection, a server error, an unreadable answer, retries used
  // up) removes nothing.
  static engine::Task<void> JsonSyncLoop();
  static engine::Task<void> SyncQuery(std::optional<GalleriesJsonQuery> query, engine::CancellationToken token);
  static void SyncWithData(const std::shared_ptr<RemoteData>& remoteData, bool& hasGalleriesToUpdate);
  static void OnSyncLoopFinished();

  // ---- The download loops: project branding, then galleries; the thumbnail loop fetches
  // each new or changed gallery's thumbnail first and hands the gallery over before its
  // files. Updated files arrive as "up_" + name and replace the old file once complete.
  static engine::Task<void> ContentDownloadLoop();
  static engine::Task<void> ThumbnailsDownloadLoop();
  static engine::Task<void> DownloadGallery(GalleryUpdateInfo updateInfo, bool thumbnailOnly,
                                            engine::CancellationToken token);
  static engine::Task<void> DownloadProjectCustomContent(ProjectUpdateInfo updateInfo, std::string projectId,
                                                         engine::CancellationToken token);
  static void OnGalleryPartialyDownloaded(const std::shared_ptr<RemoteGallery>& remoteGallery);
  static void OnProjectCustomContentDownloaded(const std::string& projectId,
                                               const std::shared_ptr<RemoteCustomSettings>& remoteCustomSettings);
  static void ReplaceFileIfPossible(const std::string& contentDir, const std::string& filename);
  static void ReplaceFile(const std::string& oldFile, const std::string& newFile);
  static void RemoveFileIfPossible(const std::string& oldFile);
  // Deletes USER_GALLERIES + name with its content when that resolves strictly inside the
  // user galleries folder; false when it does not (nothing is deleted).
  static bool DeleteCacheFolder(const std::string& name);
  // A tour link resolved at run time: stops the loops, fetches the link's document, replaces
  // the content on the device or stacks the link on the earlier ones, and restarts the
  // loops. The caller does not await it.
  static engine::Task<void> DownloadLateContent(std::string url);
  static engine::Task<void> AbortSyncAwaitable(std::function<void()> onAborted, bool continueOnRestart);
  static void AbortSync(std::function<void()> onAborted, bool continueOnRestart);
  static engine::Task<void> AbortSync(bool stopContentDownload, std::function<void()> onAborted,
                                      bool continueOnRestart);
  static void DisableSync();

  static std::string CacheFile(const std::string& name);
  static void Reset();

 private:
  // Once per run (again after Reset): the values that come from the settings.
  static void SetUpClass();
  static inline bool _classSetUp = false;
};

}  // namespace Varnok
