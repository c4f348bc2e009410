// The document loop of the synchroniser: passes over the refresh queries, one query's
// fetch, parse and store, the comparison with the cache and the removal at the pass end.
#include <exception>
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
#include "content/sync/GalleryJsonParserThread.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "foundation/Directories.h"
#include "foundation/Settings/AppSettings.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/Toast.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/libraries/MainLibrary.h"

namespace Varnok {

namespace {

using Varnok::Pano::ContentManagerLink;

Varnok::Pano::MainLibrary* Library() { return ContentManagerLink::Library ? ContentManagerLink::Library() : nullptr; }

// Null stands for both cases: no library yet, or a library that does not hold this gallery.
std::shared_ptr<Varnok::Pano::Gallery> LibraryGallery(const std::string& id) {
  std::shared_ptr<Varnok::Pano::Gallery> gallery;
  if (auto* library = Library(); library && library->Galleries().TryGetGallery(id, gallery)) return gallery;
  return nullptr;
}

void SendSyncError(const std::string& message) {
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ErrorReport>(std::string("Sync error"), message));
}

// An empty query stands for the user's own tour list, so two empty ones are equal and an empty one
// differs from every link query.
bool SameQuery(const std::optional<GalleriesJsonQuery>& a, const std::optional<GalleriesJsonQuery>& b) {
  if (!a || !b) return !a && !b;
  return a->FullQuery == b->FullQuery;
}

// The leading "?" keeps a link query with empty text apart from the tour list, whose key is the
// empty string. Retry counts and logged problems are both stored under this key.
std::string QueryKey(const std::optional<GalleriesJsonQuery>& query) { return query ? "?" + query->FullQuery : ""; }

// Marks cleared: this pass removes nothing.
void KeepEverything() {
  // This also drops marks that queries earlier in the pass left standing. Marks are set only at
  // the start of a pass, so none come back before the next one.
  RemoteContentLoaderV2::GalleriesToRemove.clear();
  RemoteContentLoaderV2::ProjectsToRemove.clear();
}

template <class Q>
bool Contains(Q queue, const std::string& id) {
  for (; !queue.empty(); queue.pop())
    if (queue.front() == id) return true;
  return false;
}

// A sync problem on the console: what failed and what the viewer does about it, once until
// it changes or the portal answers well again.
void LogSyncProblem(const std::string& key, const std::string& problem) {
  // A key seen for the first time gets an empty entry, which differs from the problem text, so the
  // first problem is logged. The same text is then held back until it changes.
  auto& logged = RemoteContentLoaderV2::_loggedSyncProblems[key];
  if (logged == problem) return;
  logged = problem;
  engine::Log::Warning(problem);
}

void LogSyncRecovered(const std::string& key, const std::string& what) {
  // Nothing erased means nothing had been logged, so ordinary passes stay silent. Erasing also
  // lets the same problem be logged again if it returns.
  if (RemoteContentLoaderV2::_loggedSyncProblems.erase(key) == 0) return;
  engine::Log::Info("the portal answers again: " + what + " is synchronised");
}

std::string QueryName(const std::optional<GalleriesJsonQuery>& query) {
  if (!query) return "the tour list";
  return "the tour list of a link (" + query->Id().value_or(query->FullQuery) + ")";
}

void DeleteFileQuietly(const std::string& path) {
  try {
    if (engine::files::FileExists(path)) engine::files::Delete(path);
  } catch (...) {
  }
}

}  // namespace

// Deletes one folder directly by name from the tour cache and returns true only if it was removed.
// A missing folder or a plain file gives false.
bool RemoteContentLoaderV2::DeleteCacheFolder(const std::string& name) {
  if (!engine::paths::IsSafeName(name)) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Both paths are resolved in the same way, links included, so they can be compared part by part.
  const fs::path root = fs::weakly_canonical(fs::path(Directories::USER_GALLERIES()), ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(root / name, ec);
  if (ec || target == root) return false;
  // Strictly below the cache folder, also after links are resolved.
  auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  // For root /a/cache and target /a/cache/t1 the root is used up and "t1" remains, so deletion
  // goes on. For /a/other the comparison stops at "cache" with root parts left, and the call
  // refuses.
  if (r != root.end() || t == target.end()) return false;
  if (!fs::is_directory(target, ec)) return false;
  fs::remove_all(target, ec);
  return !ec;
}

// Works by mark and sweep: a pass marks all cached records, the queries unmark what the portal
// still lists, and OnSyncLoopFinished removes the rest. Any new way for a query to fail must
// therefore call KeepEverything, throw or ask for a retry, or cached tours are taken as gone.
engine::Task<void> RemoteContentLoaderV2::JsonSyncLoop() {
  if (_syncCancellationTokenSource) co_return;
  auto source = std::make_shared<engine::CancellationTokenSource>();
  _syncCancellationTokenSource = source;
  const engine::CancellationToken token = source->Token();
  auto release = [&source] {
    // Only this run's own source is cleared, so a loop started after a cancel keeps its token.
    if (_syncCancellationTokenSource == source) _syncCancellationTokenSource = nullptr;
  };

  while (SyncEnabled) {
    SyncQueue = {};
    GalleriesToRemove.clear();
    ProjectsToRemove.clear();
    // The retry limit counts per pass, so each query starts again from zero.
    _queryAttempts.clear();
    SyncLoopStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    for (const auto& [id, record] : CachedGalleries) GalleriesToRemove.insert(id);
    for (const auto& [id, record] : CachedProjects) ProjectsToRemove.insert(id);
    // The pass works on a copy of the list, since SyncQuery may erase from RefreshQueries and push
    // retries onto SyncQueue. Records listed only by a query no longer in RefreshQueries stay
    // marked and go at the pass end.
    for (const auto& query : RefreshQueries) SyncQueue.push(query);

    bool cancelled = false;
    std::optional<std::string> failure;
    // The pass first waits until the thumbnail loop is idle, so the comparison does not run while
    // thumbnails are being worked off.
    try {
      while (_syncingThumbnails) co_await engine::Delay(100, token);
      while (!SyncQueue.empty()) {
        token.ThrowIfCancellationRequested();
        auto query = SyncQueue.front();
        SyncQueue.pop();
        auto step = SyncQuery(query, token);
        co_await step;
      }
      // Runs only when the queue was emptied without an exception. A cancelled or failed pass
      // removes nothing.
      OnSyncLoopFinished();
    } catch (const engine::OperationCanceled&) {
      cancelled = true;
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown failure";
    }
    if (cancelled) {
      release();
      co_return;
    }
    if (failure) {
      SendSyncError("Error during sync loop: " + *failure);
      RecentSyncQueryId = "None";
    }
    // The interval holds after a failed pass too, so a fault cannot spin the loop.
    try {
      // The interval is measured from the start of the pass. With 30 s, a pass that took 20 s is
      // followed by a wait of about 10 s, and one that took 40 s by none.
      while (engine::Time::realtimeSinceStartup() - SyncLoopStartTime < MinSyncLoopInterval)
        co_await engine::Delay(100, token);
    } catch (const engine::OperationCanceled&) {
      cancelled = true;
    }
    if (cancelled) {
      release();
      co_return;
    }
  }
  release();
}

// Fetches one document, stores it and applies it through SyncWithData. Failures are sorted into
// those that keep the cache, those that let the marks stand and those that put the query back in
// the queue.
engine::Task<void> RemoteContentLoaderV2::SyncQuery(std::optional<GalleriesJsonQuery> query,
                                                    engine::CancellationToken token) {
  // Without an id, the document goes to galleries.json and the query is shown as "UserGalleries".
  const std::optional<std::string> queryId = query ? query->Id() : std::nullopt;
  RecentSyncQueryId = queryId ? *queryId : "UserGalleries";
  const std::string syncId = RecentSyncQueryId;
  const std::optional<std::string> documentPath =
      engine::paths::Join(Directories::USER_GALLERIES(), (queryId ? *queryId : std::string("galleries")) + ".json");
  engine::files::CreateDirectories(Directories::USER_GALLERIES());

  // The handlers only record what happened. The reaction follows after the try block because it
  // awaits delays, and co_await is not allowed inside a catch handler.
  enum class Outcome { Success, Cancelled, Http, Unparsable, Other };
  Outcome outcome = Outcome::Success;
  int64_t status = 0;
  std::string message;
  std::string json;
  try {
    token.ThrowIfCancellationRequested();
    // Thrown inside the try block, so an id that gives no file name is reported and retried like
    // other general failures.
    if (!documentPath) throw std::invalid_argument("the query's id names no file");
    auto fetch = PortalAPI::GetGalleriesJSON(query, token);
    json = co_await fetch;

    std::shared_ptr<RemoteData> data;
    std::optional<std::string> parseError;
    auto applied = _appliedDocuments.find(*documentPath);
    // The stored file must still be the one written from it (a cleared cache parses again).
    const bool unchanged = applied != _appliedDocuments.end() && applied->second.json == json &&
                           engine::files::FileLength(*documentPath) == static_cast<int64_t>(json.size());
    if (unchanged) {
      // The earlier parse result is reused, yet SyncWithData still runs on it: its galleries have
      // to be unmarked in this pass, and interrupted downloads are taken up again there.
      data = applied->second.data;
      engine::Log::Debug("Gallery document [" + syncId + "] unchanged: not parsed again");
    } else if (auto parser = GalleryJsonParserThread::Instance.lock(); engine::IsAlive(parser)) {
      // The wait for the parser takes no token, so a cancel during parsing has no effect until the
      // parser is done.
      parser->SetJsonString(json);
      parser->ParseJson();
      while (parser->ThreadInProgress) co_await engine::Delay(10);
      data = parser->resultRemoteData;
      parseError = parser->resultError;
    } else {
      auto parse = GalleryJsonParserThread::ParseOffMainThread(json);
      while (parse->InProgress) co_await engine::Delay(10);
      data = parse->Result;
      parseError = parse->Error;
    }
    if (parseError) {
      outcome = Outcome::Unparsable;
      message = *parseError;
    } else {
      if (!unchanged) {
        // The old entry goes first. If the write then fails, no entry remains and the next pass
        // parses the document again.
        _appliedDocuments.erase(*documentPath);
        if (engine::files::WriteAllText(*documentPath, json)) _appliedDocuments[*documentPath] = {json, data};
      }
      bool hasGalleriesToUpdate = false;
      SyncWithData(data, hasGalleriesToUpdate);
      // The current link's own query: its resolved copy follows the portal too.
      if (DeepLink::IsSet && query)
        if (auto link = DeepLink::AbsoluteUrl();
            link && GalleriesJsonQuery(GalleriesJsonQuery::ParsedLink{*link}).FullQuery == query->FullQuery) {
          // Keeps the link's stored copy equal to the document just applied, but only when the
          // current link leads to this very query.
          const std::string temp = DeepLink::TempJsonPath();
          engine::files::CreateDirectories(engine::paths::Directory(temp));
          engine::files::WriteAllText(temp, json);
        }
      // Cleared only once a document has been applied, not merely when some answer arrived.
      NoConnection = false;
    }
  } catch (const engine::OperationCanceled&) {
    outcome = Outcome::Cancelled;
  } catch (const HttpResponseException& e) {
    outcome = Outcome::Http;
    status = e.StatusCode;
    message = e.what();
  } catch (const std::exception& e) {
    outcome = Outcome::Other;
    message = e.what();
  } catch (...) {
    outcome = Outcome::Other;
    message = "unknown failure";
  }

  // Every outcome ends the first query's wait.
  InitDone = true;
  if (HUDController::HasInstance()) HUDController::Instance()->UnlockContentSyncWasInit();
  if (outcome == Outcome::Success) {
    LogSyncRecovered(QueryKey(query), QueryName(query));
    co_return;
  }
  // Thrown only now, so a cancelled first query still sets InitDone and unlocks the HUD.
  // JsonSyncLoop catches it and ends.
  if (outcome == Outcome::Cancelled) throw engine::OperationCanceled();
  {
    const std::string what = QueryName(query);
    const std::string again = " is asked again in " + std::to_string(MinSyncLoopInterval) + " s";
    std::string problem;
    if (outcome == Outcome::Http && status == -1)
      problem = "the portal " + AppSettings::Gateway::Url() + " cannot be reached for " + what + " (" + message +
                "): the cached tours are shown and it" + again;
    else if (outcome == Outcome::Http && (status == 404 || status == 410))
      problem = "the portal no longer has " + what + " (status " + std::to_string(status) + "): its tours are removed";
    else if (outcome == Outcome::Http)
      problem = "the portal refused " + what + " (status " + std::to_string(status) +
                (message.empty() ? "" : ", " + message) + "): the cached tours are kept and it" + again;
    else if (outcome == Outcome::Unparsable)
      problem = "the portal's answer for " + what + " is no gallery document (" + message +
                "): the cached tours are kept and it" + again;
    else
      problem = "the sync of " + what + " failed (" + message + "): the cached tours are kept and it" + again;
    // The text includes the status or message, so a change from 500 to 503 is logged again while a
    // repeated 503 is not.
    LogSyncProblem(QueryKey(query), problem);
  }

  bool retry = false;
  switch (outcome) {
    case Outcome::Http:
      if (status >= 400 && status <= 499) {
        SendSyncError("StatusCode - " + std::to_string(status) + ". Failed to download content for query: " +
                      (query ? query->FullQuery : std::string()) + " due to " + message);
        // The query parameter is this coroutine's own copy, so it can still be used after its
        // entry is erased from RefreshQueries.
        if (status == 404 || status == 410) {
          // The portal says the content is gone: the query and its own files go, and its
          // galleries stay marked, so the pass end removes them.
          std::erase_if(RefreshQueries, [&](const auto& q) { return SameQuery(q, query); });
          if (documentPath) {
            DeleteFileQuietly(*documentPath);
            _appliedDocuments.erase(*documentPath);
          }
          // A set queryId implies that query has a value, so the dereference holds.
          if (DeepLink::IsSet && queryId && query->GalleryId && !query->GalleryId->empty())
            DeleteCacheFolder(*query->GalleryId);
          // A linked tour the portal no longer has: say so rather than let it vanish.
          if (DeepLink::IsSet && queryId) ErrorCanvasController::ShowError("Requested tour is not available");
        } else if (status == 408 || status == 429) {
          // A timeout or too many requests is a passing state, so the query is tried again within
          // this pass.
          retry = true;
        } else {
          // Signed out, forbidden or refused: the cache stays for when access returns.
          KeepEverything();
        }
      } else if (status == -1) {
        NoConnection = true;
        KeepEverything();
        // While the flag is set, neither the toast nor the two-second pause is repeated.
        if (!_notifiedAboutNetworkError) {
          GlobalToastPoster::Post("Failed to synchronize content. Please check your network connection", 0);
          _notifiedAboutNetworkError = true;
          co_await engine::Delay(2000, token);
        }
      } else {
        // Other statuses, such as 503, are not retried in this pass. The cache is kept and the
        // next pass asks again.
        KeepEverything();
      }
      break;
    case Outcome::Unparsable: {
      // An answer that is no gallery document says nothing about what the portal holds.
      engine::files::WriteAllText(Directories::USER_GALLERIES() + "corrupted.json", json);
      SendSyncError("Gallery [" + syncId + "] json parse error: " + message);
      const float now = static_cast<float>(engine::Time::time());
      // Zero means no toast has been shown yet. After one at 100 s, another bad answer at 110 s
      // stays quiet and one at 116 s shows it again.
      if (_lastCorruptedDataNotif == 0 || now - _lastCorruptedDataNotif > 15) {
        _lastCorruptedDataNotif = now;
        GlobalToastPoster::Post("Corrupted gallery data. Please contact support.", 8);
      }
      KeepEverything();
      break;
    }
    // Only Other arrives here, since success and cancellation have already left the function.
    default:
      SendSyncError("Gallery [" + syncId + "] sync query error: " + message);
      retry = true;
      break;
  }
  if (!retry) co_return;
  const int attempt = ++_queryAttempts[QueryKey(query)];
  // The count is raised before the test: with a limit of 3, failures one to three are queued again
  // and the fourth gives up.
  if (attempt > MaxQueryRetriesPerPass) {
    // Given up for this pass: what it lists must not be taken as gone.
    KeepEverything();
    co_return;
  }
  // The wait doubles with each attempt: a base of 500 ms gives 500, 1000 and 2000 ms. JsonSyncLoop
  // awaits it, so the other queries wait as well.
  co_await engine::Delay(RetryBackoffMs << (attempt - 1), token);
  SyncQueue.push(query);
}

// Compares one document with the cache, unmarks what it lists and fills the download queues. It
// fetches nothing itself; the download loops pick up the queued ids.
void RemoteContentLoaderV2::SyncWithData(const std::shared_ptr<RemoteData>& remoteData, bool& hasGalleriesToUpdate) {
  hasGalleriesToUpdate = false;
  if (!remoteData) return;
  const std::string userGalleries = Directories::USER_GALLERIES();
  std::vector<std::shared_ptr<RemoteGallery>> galleries;
  for (const auto& g : Items(remoteData->Galleries))
    if (g) galleries.push_back(g);
  std::vector<std::shared_ptr<RemoteProject>> projects;
  for (const auto& project : Items(remoteData->Projects)) {
    if (!project) continue;
    // Parent ids are set before the hierarchy is flattened, because the flat lists no longer show
    // which project a record came from.
    project->EmptyParentId();
    project->FillGalleriesParentID();
    auto withContent = project->GetAllProjectsWithContentInHierarchy();
    projects.insert(projects.end(), withContent.begin(), withContent.end());
    for (const auto& g : project->GetAllGalleriesInHierarchy())
      if (g) galleries.push_back(g);
  }

  // The current user record follows the document.
  if (auto user = UserInfo::Instance(); user && remoteData->UserInfo()) {
    const auto& fresh = remoteData->UserInfo();
    const bool login = user->Source == UserInfo::UserInfoSource::Login;
    // A link's user record is refreshed only if the document names the same user as the link. A
    // login record follows the document without that check.
    const bool link = user->Source == UserInfo::UserInfoSource::Deeplink && DeepLink::UserInfo &&
                      DeepLink::UserInfo->PublicId == fresh->PublicId;
    if (login || link) {
      engine::json::Json linkBranding = nullptr;
      if (link)
        if (auto branding = remoteData->GetDlinkCustomSettings()) linkBranding = engine::json::Codec<RemoteSplashCustomContentInfo>::Write(*branding, {});
      user->UpdateWith(*fresh, linkBranding);
    }
  }

  for (const auto& project : projects) {
    if (!project) continue;
    hasGalleriesToUpdate = true;
    // Unmarked before any skip below, so a project that is busy or unchanged is not removed at the
    // pass end.
    ProjectsToRemove.erase(project->Id);
    if (_currentGalleryDownload == project->Id) continue;
    auto cachedIt = CachedProjects.find(project->Id);
    const std::shared_ptr<RemoteProject> cached = cachedIt != CachedProjects.end() ? cachedIt->second : nullptr;
    // A project without branding needs no download: files of earlier branding are removed and it
    // is reported complete at once.
    if (!project->CustomSettings) {
      if (cached && cached->CustomSettings) cached->RemoveCustomContentFiles();
      OnProjectDownloaded(project, true);
      continue;
    }
    ProjectUpdateInfo update;
    if (cached) {
      // An equal timestamp means the branding has not changed, so nothing is planned.
      if (cached->CustomSettings && cached->CustomSettings->Timestamp == project->CustomSettings->Timestamp) continue;
      update = cached->UpdateWith(project->CustomSettings, userGalleries);
    } else {
      update = project->GetDownloadList(userGalleries);
    }
    if (!update.NewProjectCustomSettings) update.NewProjectCustomSettings = project->CustomSettings;
    if (update.FilesMissing.empty()) {
      OnProjectDownloaded(project, true);
    } else {
      // The id is queued once, but its entry is always replaced, so the download works from the
      // newest document.
      if (!Contains(ProjectsDownloadQueue, project->Id)) ProjectsDownloadQueue.push(project->Id);
      ProjectsToDownload[project->Id] = update;
      // Reported as incomplete for now; OnProjectCustomContentDownloaded sets
      // CustomContentComplete once the files have arrived.
      OnProjectDownloaded(project, false);
    }
  }

  for (const auto& gallery : galleries) {
    const std::string id = gallery->Id;
    // Comes before the checks below, so a listed gallery that is invalid or being downloaded is
    // still kept.
    GalleriesToRemove.erase(id);
    if (gallery->isInvalid() || id == _currentGalleryDownload || id == _currentThumbnailDownload) continue;
    // Read before the maps change below, so it tells whether an earlier document or pass had
    // already planned this gallery.
    const bool queued = ThumbnailsToDownload.count(id) || GalleriesToDownload.count(id);
    auto cachedIt = CachedGalleries.find(id);
    // A gallery new to the cache goes through the thumbnail queue even without a thumbnail
    // request, because that loop hands it on to the file queue.
    if (cachedIt == CachedGalleries.end() || !cachedIt->second) {
      hasGalleriesToUpdate = true;
      auto update = gallery->GetDownloadList(userGalleries);
      if (!update.NewGalleryData) update.NewGalleryData = gallery;
      if (queued) {
        // An id waiting only for its files is sent through the thumbnail queue as well; one
        // already waiting there just gets the newer entry.
        if (!ThumbnailsToDownload.count(id)) ThumbnailsDownloadQueue.push(id);
        ThumbnailsToDownload[id] = update;
      } else {
        ThumbnailsToDownload[id] = update;
        ThumbnailsDownloadQueue.push(id);
      }
      continue;
    }
    const auto libraryGallery = LibraryGallery(id);
    const bool hasOutdated = outdatedGalleries.count(id) > 0;
    if (libraryGallery && libraryGallery->DownloadStatus == Varnok::Pano::DownloadStatus::Downloaded &&
        libraryGallery->Timestamp == gallery->Timestamp) {
      // The gallery is fully up to date, so a leftover outdated record has served its purpose and
      // is dropped from the stored list too.
      if (hasOutdated) {
        outdatedGalleries.erase(id);
        SaveOutdatedJson();
      }
      continue;
    }
    hasGalleriesToUpdate = true;
    // An update already on its way is left to arrive; one that was cut off (a failed file)
    // is taken up again from the outdated record.
    if (libraryGallery && hasOutdated && queued) continue;

    auto update = cachedIt->second->UpdateWith(gallery, userGalleries);
    if (!update.NewGalleryData) update.NewGalleryData = gallery;
    const bool filesChanged = !update.FilesMissing.empty() || !update.FilesToUpdate.empty();
    const bool needsDownload = filesChanged || update.ThumbnailDownloadRequest != nullptr;
    // Remembers that the id was put in the thumbnail queue just now. That loop passes it to the
    // file queue itself, so it need not be queued there a second time.
    bool newlyQueuedThumbnail = false;
    if (update.ThumbnailDownloadRequest) {
      // The old thumbnail stays until the new one has arrived whole (it is moved over it).
      if (!ThumbnailsToDownload.count(id)) {
        ThumbnailsDownloadQueue.push(id);
        newlyQueuedThumbnail = true;
      }
      ThumbnailsToDownload[id] = update;
    }
    if (filesChanged) {
      // The record in use is kept only if it was fully downloaded and none is kept yet. If the
      // tour changes again before the first update arrives, the older record stays as the one
      // being patched.
      if (libraryGallery && libraryGallery->DownloadStatus == Varnok::Pano::DownloadStatus::Downloaded && !hasOutdated)
        outdatedGalleries[id] = cachedIt->second;
    } else {
      // With no file to fetch, the new record takes effect at once and files it no longer uses are
      // deleted. A new thumbnail may still be queued below.
      OnGalleryDownloaded(gallery, true);
      for (const auto& path : update.FilesToRemove)
        if (path) RemoveFileIfPossible(path->contentID);
    }
    if (needsDownload) {
      // Three cases: an id already planned stays where it is, one newly in the thumbnail queue
      // arrives here later, and only the remaining ones are pushed directly.
      if (!queued && !newlyQueuedThumbnail) GalleriesDownloadQueue.push(id);
      GalleriesToDownload[id] = update;
    }
  }

  if (!GalleriesToRemove.empty()) hasGalleriesToUpdate = true;
  SaveOutdatedJson();
}

// The sweep at the end of a complete pass: whatever is still marked was listed by no document and
// leaves the library, the cache and the disk.
void RemoteContentLoaderV2::OnSyncLoopFinished() {
  RecentSyncQueryId = "None";
  // The loop runs over a copy, so a change to the set during the callback cannot invalidate it.
  const auto galleries = GalleriesToRemove;
  for (const auto& id : galleries) {
    // Content leaves the library before its files are deleted, so the library is not left listing
    // a tour whose folder has gone.
    if (LibraryGallery(id) && ContentManagerLink::RemoveContent) ContentManagerLink::RemoveContent(id, false);
    CachedGalleries.erase(id);
    DeleteCacheFolder(id);
    // The name is checked here as well, because DeleteCacheFolder tests it only for its own folder
    // and this file lies beside it.
    if (auto file = engine::paths::Join(Directories::USER_GALLERIES(), id + ".json"); file && engine::paths::IsSafeName(id))
      DeleteFileQuietly(*file);
    if (outdatedGalleries.erase(id)) SaveOutdatedJson();
  }
  const auto projects = ProjectsToRemove;
  for (const auto& id : projects) {
    // Unlike galleries, projects are passed on without first asking the library whether it holds
    // them.
    if (ContentManagerLink::RemoveContent) ContentManagerLink::RemoveContent(id, false);
    CachedProjects.erase(id);
    // Its branding files go with it.
    DeleteCacheFolder(id);
  }
}

}  // namespace Varnok
