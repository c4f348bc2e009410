// A tour link opened while the viewer runs: its document replaces the content on the
// device or is stacked on the links opened before.
//
// The merge is built aside and committed at the end: the synchroniser's collections are
// kept as they were until the new document has been applied in memory, and files are
// deleted only once everything else has succeeded. A failure on the way puts the
// collections back and hands the earlier content to the libraries again. Only an explicit
// "not found" or "gone" answer deletes the tour's folder; no connection deletes nothing.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "records/LoginPlugin/UserInfo.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "accounts/links/DeepLink.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "records/Remote/RemoteData.h"
#include "content/portal/HttpResponseException.h"
#include "content/portal/PortalAPI.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Wait.h"
#include "foundation/Directories.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace Varnok {

namespace {

using Loader = RemoteContentLoaderV2;

void SendSyncError(const std::string& message) {
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ErrorReport>(std::string("Sync error"), message));
}

// Every gallery id of a document, those inside project hierarchies too.
std::set<std::string> GalleryIds(const RemoteData& data) {
  std::set<std::string> ids;
  for (const auto& g : Items(data.Galleries))
    if (g) ids.insert(g->Id);
  for (const auto& project : Items(data.Projects)) {
    if (!project) continue;
    for (const auto& g : project->GetAllGalleriesInHierarchy())
      if (g) ids.insert(g->Id);
  }
  return ids;
}

// The synchroniser's collections a link merge changes.
struct Collections {
  std::vector<std::optional<GalleriesJsonQuery>> RefreshQueries;
  std::queue<std::optional<GalleriesJsonQuery>> SyncQueue;
  std::map<std::string, std::shared_ptr<RemoteGallery>> CachedGalleries;
  std::map<std::string, std::shared_ptr<RemoteProject>> CachedProjects;
  std::map<std::string, GalleryUpdateInfo> GalleriesToDownload;
  std::queue<std::string> GalleriesDownloadQueue;
  std::set<std::string> GalleriesToRemove;
  std::queue<std::string> ThumbnailsDownloadQueue;
  std::map<std::string, GalleryUpdateInfo> ThumbnailsToDownload;
  std::map<std::string, std::shared_ptr<RemoteGallery>> outdatedGalleries;

  static Collections Take() {
    return {Loader::RefreshQueries,     Loader::SyncQueue,          Loader::CachedGalleries,
            Loader::CachedProjects,     Loader::GalleriesToDownload, Loader::GalleriesDownloadQueue,
            Loader::GalleriesToRemove,  Loader::ThumbnailsDownloadQueue, Loader::ThumbnailsToDownload,
            Loader::outdatedGalleries};
  }
  void Restore() const {
    Loader::RefreshQueries = RefreshQueries;
    Loader::SyncQueue = SyncQueue;
    Loader::CachedGalleries = CachedGalleries;
    Loader::CachedProjects = CachedProjects;
    Loader::GalleriesToDownload = GalleriesToDownload;
    Loader::GalleriesDownloadQueue = GalleriesDownloadQueue;
    Loader::GalleriesToRemove = GalleriesToRemove;
    Loader::ThumbnailsDownloadQueue = ThumbnailsDownloadQueue;
    Loader::ThumbnailsToDownload = ThumbnailsToDownload;
    Loader::outdatedGalleries = outdatedGalleries;
  }
  static void Clear() {
    Loader::CachedGalleries.clear();
    Loader::CachedProjects.clear();
    Loader::GalleriesToDownload.clear();
    Loader::GalleriesDownloadQueue = {};
    Loader::GalleriesToRemove.clear();
    Loader::ThumbnailsDownloadQueue = {};
    Loader::ThumbnailsToDownload.clear();
    Loader::outdatedGalleries.clear();
    Loader::RefreshQueries.clear();
    Loader::SyncQueue = {};
  }
};

void DeletePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool WellFormedUri(const std::string& url) {
  if (url.empty()) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' ||
        c == '|' || c == '}')
      return false;
  return true;
}

bool AbsoluteUri(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    if (!(std::isalpha(static_cast<unsigned char>(c)) || (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) ||
                                                                     c == '+' || c == '-' || c == '.'))))
      return false;
  }
  return true;
}

// A merge that failed on the way: the collections as they were, and the earlier content
// handed to the libraries again when they had been touched.
void RollBack(const std::optional<Collections>& before, const std::optional<DeepLink::Saved>& linkBefore,
              bool libraryTouched) {
  // The earlier link stays the current one.
  if (linkBefore) DeepLink::Restore(*linkBefore);
  if (!before) return;
  before->Restore();
  if (!libraryTouched) return;
  try {
    Loader::LoadCachedContent(Directories::USER_GALLERIES());
    Loader::EnableAllCachedContent();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[RemoteContentLoader] The earlier content could not be handed back: ") + e.what());
  }
}

}  // namespace

engine::Task<void> RemoteContentLoaderV2::DownloadLateContent(std::string url) {
  if (!WellFormedUri(url)) co_return;
  if (!AbsoluteUri(url)) throw std::invalid_argument("The link is not an absolute address");
  const GalleriesJsonQuery query(GalleriesJsonQuery::ParsedLink{url});
  auto lateContentCTS = std::make_shared<engine::CancellationTokenSource>();
  const auto queryId = query.Id();
  std::optional<Collections> before;
  std::optional<DeepLink::Saved> linkBefore;
  bool libraryTouched = false;
  try {
    OnDownloadStarted(RemoteContentLoadingStatus::LateContentJson);
    co_await AbortSyncAwaitable(nullptr, false);
    if (!DeepLink::IsSet) {
      try {
        co_await PortalAPI::Logout();
      } catch (...) {
        // Signing out is best effort.
      }
    }
    const std::string json = co_await PortalAPI::GetGalleriesJSON(query, lateContentCTS->Token());
    auto remoteData = std::make_shared<RemoteData>(engine::json::FromText<RemoteData>(json));

    const bool stackable = query.MagicLinkStackable;
    const bool stacked = stackable && DeepLink::IsSet && UserInfo::HasInstance() &&
                         UserInfo::Instance()->Source != UserInfo::UserInfoSource::Login;
    const bool shouldRefreshContent = !stacked;

    // What a link that is not stackable removes from the cache, deleted once the merge held.
    std::vector<std::string> toDelete;
    if (DeepLink::IsSet && !stackable) {
      const std::string cache = Directories::USER_GALLERIES();
      const auto keep = GalleryIds(*remoteData);
      for (const auto& [id, gallery] : CachedGalleries)
        if (!keep.count(id))
          if (auto folder = engine::paths::Join(cache, id)) toDelete.push_back(*folder);
      for (const auto& q : RefreshQueries) {
        if (!q) {
          toDelete.push_back(cache + "galleries.json");
        } else if (auto id = q->Id()) {
          if (auto file = engine::paths::Join(cache, *id + ".json")) toDelete.push_back(*file);
        }
      }
      toDelete.push_back(cache + "outdatedGalleries.json");
    }

    // The link rewrites and deletes document files: every query is read afresh after it.
    _appliedDocuments.clear();
    before = Collections::Take();
    if (shouldRefreshContent) Collections::Clear();
    linkBefore = DeepLink::Save();
    DeepLink::SetResolvedFreshLink(url, json, *remoteData);
    while (DeepLink::IsResolvingDeeplink) co_await engine::NextFrame{};
    const std::string cache = Directories::USER_GALLERIES();
    engine::files::CreateDirectories(cache);
    if (shouldRefreshContent && stackable) LoadCachedData();
    if (queryId) {
      for (auto it = RefreshQueries.begin(); it != RefreshQueries.end(); ++it)
        if (*it && (*it)->Id() == queryId) {
          RefreshQueries.erase(it);
          break;
        }
    }
    RefreshQueries.emplace_back(query);

    // Commit.
    libraryTouched = true;
    if (shouldRefreshContent && Pano::ContentManager::HasInstance()) Pano::ContentManager::Instance()->WipeContent();
    bool hasGalleriesToUpdate = false;
    SyncWithData(remoteData, hasGalleriesToUpdate);
    LoadCachedContent(cache);
    std::optional<std::string> document;
    if (queryId) {
      document = engine::paths::Join(cache, *queryId + ".json");
      if (!document || !engine::files::WriteAllText(*document, json))
        throw std::runtime_error("the link's document could not be stored");
    }
    before.reset();
    linkBefore.reset();
    for (const auto& path : toDelete)
      if (path != document) DeletePath(path);
    // The link itself is not logged: it can carry share codes.
    engine::Log::Info(std::string("[RemoteContentLoader] A link's tour was merged (") +
                      (shouldRefreshContent ? "replacing the content" : "stacked") + ")");
  } catch (const HttpResponseException& e) {
    RollBack(before, linkBefore, libraryTouched);
    if (e.StatusCode >= 400 && e.StatusCode <= 499) {
      for (auto it = RefreshQueries.begin(); it != RefreshQueries.end(); ++it)
        if (*it && queryId && (*it)->Id() == queryId) {
          RefreshQueries.erase(it);
          break;
        }
    }
    // Only the portal saying the tour is not there (any more) removes what the device has of it.
    if ((e.StatusCode == 404 || e.StatusCode == 410) && queryId) {
      const std::string cache = Directories::USER_GALLERIES();
      if (auto folder = engine::paths::Join(cache, *queryId)) DeletePath(*folder);
      if (auto file = engine::paths::Join(cache, *queryId + ".json")) DeletePath(*file);
    }
    ErrorCanvasController::ShowError("Requested tour is not available");
    SendSyncError("Failed to download content for gallery: " + url + " due to " + e.ErrorMessage);
  } catch (const std::exception& e) {
    RollBack(before, linkBefore, libraryTouched);
    SendSyncError("Failed to download content for deeplink: " + url + " due to " + e.what());
  }
  lateContentCTS.reset();
  StartSync();
  OnDownloadFinished(RemoteContentLoadingStatus::LateContentJson);
}

}  // namespace Varnok
