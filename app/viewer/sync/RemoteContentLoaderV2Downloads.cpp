// The download loops of the synchroniser: project branding and gallery files, and the
// thumbnail pass that hands new and changed galleries over before their files.
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "records/Remote/RemoteGallery.h"
#include "viewer/branding/CustomContentManager.h"
#include "content/portal/HttpResponseException.h"
#include "content/sync/AWSDownloader.h"
#include "content/sync/DownloadHelper.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/Files.h"
#include "foundation/Utils/DirectoryUtils.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Project.h"
#include "viewer/libraries/MainLibrary.h"

namespace Varnok {

namespace {

using Varnok::Pano::ContentManagerLink;
using Status = RemoteContentLoadingStatus;

Varnok::Pano::MainLibrary* Library() { return ContentManagerLink::Library ? ContentManagerLink::Library() : nullptr; }

void SendSyncError(const std::string& message) {
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ErrorReport>(std::string("Sync error"), message));
}

// The queue is taken by value because std::queue offers no iteration. Popping the copy leaves the
// caller's queue as it was, at the price of a full copy per lookup.
template <class Q>
bool Contains(Q queue, const std::string& id) {
  for (; !queue.empty(); queue.pop())
    if (queue.front() == id) return true;
  return false;
}

// Each call publishes a new object instead of changing the last one, so a reader holding the
// earlier pointer keeps a consistent snapshot.
void StoreProgress(const FileDownloadProgress& progress) {
  RemoteContentLoaderV2::ContentFileDownloadProgress = std::make_shared<FileDownloadProgress>(progress);
}

// One file, through the system service or directly (connection failures retried).
engine::Task<void> Fetch(const std::shared_ptr<FileDownloadRequest>& request, engine::CancellationToken token,
                         bool withProgress) {
  // This branch has no progress callback, so withProgress has no effect here and
  // ContentFileDownloadProgress is left alone.
  if (RemoteContentLoaderV2::UseSystemDownloader) {
    auto wait = DownloadHelper::WaitForDownloaded(request->Url, request->OutputPath, token);
    co_await wait;
  } else {
    // The callback stays empty for the thumbnail pass, which asks for no progress, so a thumbnail
    // does not overwrite the figures of a gallery file being fetched at the same time.
    AWSDownloader::ProgressCallback progress;
    if (withProgress) progress = &StoreProgress;
    auto download = AWSDownloader::DownloadFile(request, token, progress, true);
    co_await download;
  }
}

// Applies one arrived file to the record the device shows meanwhile.
void Patch(RemoteGallery& outdated, const RemoteGallery& fresh, const PanoElementPath& path, GalleryUpdateType type) {
  // The routing depends on the order of the ContentType enumerators: values below DepthMap are
  // remote elements, values above it custom content. A new enumerator must be placed on the
  // matching side, or its files are looked up in the wrong part of the record.
  const int kind = static_cast<int>(path.contentType);
  if (path.contentType == ContentType::DepthMap)
    outdated.UpdateDepthmap(path, fresh.GetDepthmapContent(path.panoID), type);
  else if (kind < static_cast<int>(ContentType::DepthMap))
    outdated.UpdateSingleElement(path, fresh.GetRemoteElement(path), type);
  else
    outdated.UpdateSingleCustomElement(path, fresh.GetCustomContentInfo(path), type);
}

// One idle step of a download loop: up to 100 ms, ended at the frame work arrives, so the
// next transfer starts as soon as the one before it has queued it.
engine::Task<void> IdleStep(std::function<bool()> hasWork, engine::CancellationToken token) {
  // If work is already waiting, no frame passes and the token check at the end is all that runs.
  const double until = engine::Delay::RealtimeNow() + 0.1;
  while (!hasWork() && engine::Delay::RealtimeNow() < until) {
    token.ThrowIfCancellationRequested();
    co_await engine::NextFrame{};
  }
  // The loop can end right after a frame in which the token was cancelled, so it is checked once
  // more before the caller starts a transfer.
  token.ThrowIfCancellationRequested();
}

}  // namespace

// Takes one id per round and looks at projects first, so a project queued during a gallery's
// download goes ahead of the galleries still waiting. The queues hold ids only; the data sits in
// the maps, where a later sync pass can replace it without queueing the id twice.
engine::Task<void> RemoteContentLoaderV2::ContentDownloadLoop() {
  engine::Log::Debug("[RemoteContentLoader] Content download loop called");
  // The token source doubles as the running flag: a second call while a loop is alive returns at
  // once.
  if (_cotentDownloadCancellationTokenSource) co_return;
  auto source = std::make_shared<engine::CancellationTokenSource>();
  // Set before the first await, because ThumbnailsDownloadLoop takes its token from this field and
  // returns at once when it is null. One cancel therefore ends both loops.
  _cotentDownloadCancellationTokenSource = source;
  const engine::CancellationToken token = source->Token();
  std::optional<std::string> failure;
  try {
    while (true) {
      if (!ProjectsDownloadQueue.empty()) {
        const std::string id = ProjectsDownloadQueue.front();
        ProjectsDownloadQueue.pop();
        auto it = ProjectsToDownload.find(id);
        // An id whose entry has already been taken is simply dropped.
        if (it == ProjectsToDownload.end()) continue;
        ProjectUpdateInfo info = std::move(it->second);
        // The entry leaves the map before the download is awaited, so an entry stored under this
        // id in the meantime is not erased with it.
        ProjectsToDownload.erase(it);
        OnDownloadStarted(Status::ContentDownload);
        auto project = DownloadProjectCustomContent(std::move(info), id, token);
        co_await project;
        continue;
      }
      if (!GalleriesDownloadQueue.empty()) {
        const std::string id = GalleriesDownloadQueue.front();
        GalleriesDownloadQueue.pop();
        auto it = GalleriesToDownload.find(id);
        if (it != GalleriesToDownload.end()) {
          GalleryUpdateInfo info = std::move(it->second);
          GalleriesToDownload.erase(it);
          OnDownloadStarted(Status::ContentDownload);
          // While this is set, SyncWithData passes over the gallery and does not plan an update
          // against files that are still arriving.
          _currentGalleryDownload = info.NewGalleryData ? info.NewGalleryData->Id : id;
          // Cancellation is noted and thrown again below, so the marker is cleared on that way out
          // as well.
          bool cancelled = false;
          try {
            auto gallery = DownloadGallery(std::move(info), false, token);
            co_await gallery;
          } catch (const engine::OperationCanceled&) {
            cancelled = true;
          }
          _currentGalleryDownload = "";
          if (cancelled) throw engine::OperationCanceled();
          continue;
        }
      }
      // Reached when both queues are empty, and also after a gallery id without an entry. In the
      // second case the wait below ends at once if more ids are queued.
      OnDownloadFinished(Status::ContentDownload);
      // Either queue wakes the loop.
      auto queued = [] { return !GalleriesDownloadQueue.empty() || !ProjectsDownloadQueue.empty(); };
      while (!queued()) {
        auto idle = IdleStep(queued, token);
        co_await idle;
      }
    }
  } catch (const engine::OperationCanceled&) {
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  if (failure) SendSyncError("Error during content download: " + *failure);
  // Clears the field only if it still holds this run's source; a loop started after a cancel may
  // have stored its own.
  if (_cotentDownloadCancellationTokenSource == source) _cotentDownloadCancellationTokenSource = nullptr;
  _currentGalleryDownload = "";
  // A cancel or failure during a transfer skips the regular finish call, so the status is closed
  // here.
  if (IsDownloadingContent) OnDownloadFinished(Status::ContentDownload);
}

// Runs beside the content loop on the same token. Each id has its thumbnail fetched first and is
// then passed to the gallery queue, which the content loop drains.
engine::Task<void> RemoteContentLoaderV2::ThumbnailsDownloadLoop() {
  if (!_cotentDownloadCancellationTokenSource) co_return;
  const engine::CancellationToken token = _cotentDownloadCancellationTokenSource->Token();
  try {
    while (true) {
      token.ThrowIfCancellationRequested();
      if (ThumbnailsDownloadQueue.empty()) {
        // JsonSyncLoop holds back its next pass while this flag is set, so it has to drop before
        // the loop goes idle.
        _syncingThumbnails = false;
        OnDownloadFinished(Status::ThumbnailsDownload);
        auto queued = [] { return !ThumbnailsDownloadQueue.empty(); };
        while (!queued()) {
          auto idle = IdleStep(queued, token);
          co_await idle;
        }
        continue;
      }
      _syncingThumbnails = true;
      OnDownloadStarted(Status::ThumbnailsDownload);
      const std::string id = ThumbnailsDownloadQueue.front();
      ThumbnailsDownloadQueue.pop();
      // While this names the gallery, SyncWithData skips it and DownloadGallery declines to fetch
      // its files.
      _currentThumbnailDownload = id;
      auto it = ThumbnailsToDownload.find(id);
      if (it == ThumbnailsToDownload.end()) {
        _currentThumbnailDownload = "";
        continue;
      }
      GalleryUpdateInfo info = std::move(it->second);
      ThumbnailsToDownload.erase(it);
      if (info.ThumbnailDownloadRequest) {
        // Passes a copy, since info is still needed for the hand-over. Failures other than
        // cancellation during the fetch end inside DownloadGallery, so a gallery whose thumbnail
        // failed still moves on to its files.
        auto thumbnail = DownloadGallery(info, true, token);
        co_await thumbnail;
      }
      info.ThumbnailDownloadRequest = nullptr;
      // Cleared before the id is handed over, because DownloadGallery returns without fetching
      // files for the current thumbnail id.
      _currentThumbnailDownload = "";
      // The id is queued once at most, while the entry is replaced in either case. A gallery with
      // no files to fetch goes this way too: DownloadGallery then runs through empty lists and
      // reports it complete.
      if (!Contains(GalleriesDownloadQueue, id)) GalleriesDownloadQueue.push(id);
      GalleriesToDownload[id] = std::move(info);
    }
  } catch (...) {
    // Cancelled or failed: the loop ends either way.
  }
  _syncingThumbnails = false;
  _currentThumbnailDownload = "";
  // Its bit never outlives the loop.
  if (LoadingStatus & static_cast<int32_t>(Status::ThumbnailsDownload)) OnDownloadFinished(Status::ThumbnailsDownload);
}

// Serves both passes. With thumbnailOnly it fetches just the thumbnail; otherwise it fetches
// missing files, then changed ones. Cancellation is thrown on to the loop, while other download
// failures end here without the gallery being reported as downloaded.
engine::Task<void> RemoteContentLoaderV2::DownloadGallery(GalleryUpdateInfo updateInfo, bool thumbnailOnly,
                                                          engine::CancellationToken token) {
  const auto fresh = updateInfo.NewGalleryData;
  if (!fresh) co_return;
  const std::string id = fresh->Id;
  std::shared_ptr<RemoteGallery> outdated;
  if (!thumbnailOnly) {
    // Nothing is lost by leaving here: the thumbnail loop stores this gallery's entry again when
    // it hands the id over.
    if (_currentThumbnailDownload == id) co_return;
    // With 3 missing and 2 changed files the total is 5, and the index, raised before each fetch,
    // runs from 1 to 5. The thumbnail pass leaves both values alone.
    FilesToDownloadForCurrentGallery =
        static_cast<int>(updateInfo.FilesMissing.size() + updateInfo.FilesToUpdate.size());
    FileDownloadIndexForCurrentGallery = 0;
    // Present when SyncWithData kept the earlier record of a downloaded gallery. Each arriving
    // file is then patched into that record, so viewers see the tour change file by file.
    if (auto it = outdatedGalleries.find(id); it != outdatedGalleries.end()) outdated = it->second;
  }
  // Dereferences outdated, so it may be called only where that record has been checked.
  auto republish = [&] {
    CachedGalleries[outdated->Id] = outdated;
    OnGalleryPartialyDownloaded(outdated);
    SaveOutdatedJson();
  };

  std::optional<std::string> failure;
  bool httpFailure = false;
  try {
    token.ThrowIfCancellationRequested();
    if (thumbnailOnly) {
      if (const auto& request = updateInfo.ThumbnailDownloadRequest) {
        // Both downloaders move the whole file over the old one, which stays until then.
        const std::string folder = engine::paths::Directory(request->OutputPath);
        if (!folder.empty()) Varnok::DirectoryUtils::EnsureDirectoryExistance(folder);
        auto fetch = Fetch(request, token, false);
        co_await fetch;
        if (UseSystemDownloader) co_await engine::Delay(100, token);
      }
    } else {
      for (const auto& [path, request] : updateInfo.FilesMissing) {
        token.ThrowIfCancellationRequested();
        ++FileDownloadIndexForCurrentGallery;
        auto fetch = Fetch(request, token, true);
        co_await fetch;
        if (outdated) {
          Patch(*outdated, *fresh, *path, GalleryUpdateType::Add);
          republish();
        }
      }
      for (const auto& [path, request] : updateInfo.FilesToUpdate) {
        token.ThrowIfCancellationRequested();
        ++FileDownloadIndexForCurrentGallery;
        auto fetch = Fetch(request, token, true);
        co_await fetch;
        if (outdated) {
          // The arrived file takes the old one's name before the record is patched and
          // republished, so the library hears of the change after the file has been moved.
          ReplaceFileIfPossible(engine::paths::Directory(request->OutputPath) + "/",
                                engine::paths::FileName(request->OutputPath));
          Patch(*outdated, *fresh, *path, GalleryUpdateType::Update);
          republish();
        }
      }
    }
  } catch (const engine::OperationCanceled&) {
    throw;
  } catch (const HttpResponseException&) {
    httpFailure = true;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  // An HTTP error ends this gallery without an error event; what was patched in before it stays.
  if (httpFailure) co_return;
  if (failure) {
    SendSyncError("Failed to download content for gallery: " + id + " due to " + *failure);
    co_return;
  }
  // A thumbnail pass with 4 files still missing gives false, one with both lists empty gives true.
  // A full pass gives true, because any failed fetch has already left the function.
  const bool allAvailable = !thumbnailOnly || (updateInfo.FilesMissing.empty() && updateInfo.FilesToUpdate.empty());
  OnGalleryDownloaded(fresh, allAvailable);
  for (const auto& path : updateInfo.FilesToRemove)
    if (path) RemoveFileIfPossible(path->contentID);
}

// Uses the same marker and counters as a gallery download; SyncWithData compares project ids with
// that marker too.
engine::Task<void> RemoteContentLoaderV2::DownloadProjectCustomContent(ProjectUpdateInfo updateInfo,
                                                                       std::string projectId,
                                                                       engine::CancellationToken token) {
  _currentGalleryDownload = projectId;
  FilesToDownloadForCurrentGallery = static_cast<int>(updateInfo.FilesMissing.size() + updateInfo.FilesToUpdate.size());
  FileDownloadIndexForCurrentGallery = 0;
  std::optional<std::string> failure;
  bool cancelled = false;
  try {
    token.ThrowIfCancellationRequested();
    for (const auto* list : {&updateInfo.FilesMissing, &updateInfo.FilesToUpdate}) {
      for (const auto& [path, request] : *list) {
        token.ThrowIfCancellationRequested();
        ++FileDownloadIndexForCurrentGallery;
        auto fetch = Fetch(request, token, true);
        co_await fetch;
        // Files of the project on display are reloaded one by one as they arrive. The reload is
        // started and not awaited, so the next download does not wait for it.
        if (CustomContentManager::loadedProjectId == projectId)
          Coroutiner::RunCoroutine(
              CustomContentManager::ReloadProjectCustomSettingsElement(path->contentType, request->OutputPath));
      }
    }
    // Inside the try block, so a failed or cancelled file skips both the completion and the
    // removal of old files.
    OnProjectCustomContentDownloaded(projectId, updateInfo.NewProjectCustomSettings);
    for (const auto& path : updateInfo.FilesToRemove)
      if (path) RemoveFileIfPossible(path->contentID);
  } catch (const engine::OperationCanceled&) {
    cancelled = true;
  } catch (const HttpResponseException&) {
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  // Cleared before cancellation is thrown on, otherwise the project would stay marked as busy.
  _currentGalleryDownload = "";
  if (cancelled) throw engine::OperationCanceled();
  if (failure) SendSyncError("Failed to download custom content for project: " + projectId + " due to " + *failure);
}

// The cache takes the record even when no library exists. The library is updated only if it
// already knows the gallery, and it is told whether that gallery counted as downloaded before.
void RemoteContentLoaderV2::OnGalleryPartialyDownloaded(const std::shared_ptr<RemoteGallery>& remoteGallery) {
  if (!remoteGallery) return;
  CachedGalleries[remoteGallery->Id] = remoteGallery;
  auto* library = Library();
  if (!library) return;
  std::shared_ptr<Varnok::Pano::Gallery> gallery;
  if (library->Galleries().TryGetGallery(remoteGallery->Id, gallery) && gallery)
    library->Galleries().Update(*remoteGallery, gallery->DownloadStatus == Varnok::Pano::DownloadStatus::Downloaded);
}

void RemoteContentLoaderV2::OnProjectCustomContentDownloaded(
    const std::string& projectId, const std::shared_ptr<RemoteCustomSettings>& remoteCustomSettings) {
  auto* library = Library();
  if (!library) return;
  if (auto project = library->Projects().Get(projectId)) project->CustomContentComplete = true;
  if (CustomContentManager::loadedProjectId == projectId) {
    // Missing settings become an empty object, so ProjectSettingsInfo is not null when the icons
    // are checked next.
    CustomContentManager::ProjectSettingsInfo =
        remoteCustomSettings ? remoteCustomSettings : std::make_shared<RemoteCustomSettings>();
    CustomContentManager::RevalidateIcons();
  }
}

void RemoteContentLoaderV2::ReplaceFileIfPossible(const std::string& contentDir, const std::string& filename) {
  // A name shorter than three characters would make substr throw. Otherwise the first three are
  // cut off: "ab_icon.png" is moved over "icon.png".
  if (filename.size() < 3) return;
  const std::string newName = filename.substr(3);
  if (engine::files::FileExists(contentDir + filename)) ReplaceFile(contentDir + newName, contentDir + filename);
}

void RemoteContentLoaderV2::ReplaceFile(const std::string& oldFile, const std::string& newFile) {
  try {
    // The rename replaces the old file in one step.
    std::error_code ec;
    // The arguments run from source to target. On an error the code is ignored and the caller is
    // not told; the new file then keeps its own name.
    std::filesystem::rename(newFile, oldFile, ec);
  } catch (...) {
  }
}

// A file that is absent or cannot be deleted is passed over, so one leftover does not stop the
// removal of the others.
void RemoteContentLoaderV2::RemoveFileIfPossible(const std::string& oldFile) {
  try {
    if (engine::files::FileExists(oldFile)) engine::files::Delete(oldFile);
  } catch (...) {
  }
}

}  // namespace Varnok
