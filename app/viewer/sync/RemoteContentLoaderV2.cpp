/*
 * Keeps the records of cached galleries and projects and hands them to the viewer. Loading fills
 * CachedGalleries and CachedProjects from the JSON documents on disk; the hand-over methods then
 * update the matching item in the content manager's library, or build a new one and raise it as an
 * event. A record in outdatedGalleries takes precedence over the document's until the gallery's
 * content is complete. StartSync spawns the three loops, and AbortSync cancels them through the
 * shared token sources and waits until those are cleared.
 */
#include "viewer/sync/RemoteContentLoaderV2.h"

#include <exception>

#include "accounts/links/DeepLink.h"
#include "viewer/sync/CachedContentLoader.h"
#include "records/Remote/RemoteData.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "foundation/Directories.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Project.h"
#include "viewer/libraries/MainLibrary.h"

namespace Varnok {

namespace {

using Varnok::Pano::ContentManagerLink;

Varnok::Pano::MainLibrary* ContentManagerLibrary() {
  return ContentManagerLink::Library ? ContentManagerLink::Library() : nullptr;
}

// Copies the map's values because a hand-over writes to the same map while the caller loops over
// it. The copied pointers also keep each record alive if its entry is replaced meanwhile.
template <class M>
std::vector<typename M::mapped_type> Snapshot(const M& map) {
  std::vector<typename M::mapped_type> out;
  for (const auto& [id, record] : map) out.push_back(record);
  return out;
}

}  // namespace

// Runs once until Reset clears the flag. The flag is set before the settings are read, so a run
// without developer settings keeps the current value and does not ask again.
void RemoteContentLoaderV2::SetUpClass() {
  if (_classSetUp) return;
  _classSetUp = true;
  if (auto dev = SettingsManager::CurrentDevSettings()) UseSystemDownloader = dev->UseSystemDownloader();
}

std::string RemoteContentLoaderV2::CacheFile(const std::string& name) {
  return Directories::USER_GALLERIES() + name;
}

void RemoteContentLoaderV2::LoadDepthmapSettingsOverride() {
  SetUpClass();
  const std::string path = CacheFile("depthOverride.json");
  if (!engine::files::FileExists(path)) return;
  try {
    auto text = engine::files::ReadAllText(path);
    if (!text) return;
    DepthmapSettingsOverrideInfos = engine::json::FromText<std::vector<DepthmapSettingsOverrideInfo>>(*text);
  } catch (...) {
    // An unreadable file loads no overrides.
  }
}

// An empty or never loaded list deletes the file, so overrides that were removed do not come back
// at the next load.
void RemoteContentLoaderV2::SaveDepthmapDettingsOverride() {
  const std::string path = CacheFile("depthOverride.json");
  if (DepthmapSettingsOverrideInfos && !DepthmapSettingsOverrideInfos->empty()) {
    engine::files::CreateDirectories(Directories::USER_GALLERIES());
    engine::files::WriteAllText(path, engine::json::ToText(*DepthmapSettingsOverrideInfos));
  } else {
    engine::files::Delete(path);
  }
}

// With links set, each stacked query brings its own document and galleries.json is not read;
// without links that one file is loaded. The outdated store has to come last because its entries
// are matched against the galleries loaded before it.
void RemoteContentLoaderV2::LoadCachedData() {
  SetUpClass();
  RefreshQueries.clear();
  SyncQueue = {};
  if (DeepLink::IsSet) {
    for (const auto& query : DeepLink::GetStackedQueries()) {
      if (!query) continue;
      auto id = query->Id();
      if (!id) continue;
      // The id names the cached document: one that names no file skips the query.
      auto file = engine::paths::Join(Directories::USER_GALLERIES(), *id + ".json");
      if (!file || !engine::paths::IsSafeName(*id)) {
        engine::Log::Warning("Skipped a link query whose id names no file");
        continue;
      }
      // A document that is not on disk yet loads nothing, but its query is still listed for the
      // sync passes. A query skipped above reaches neither step.
      LoadJsonFromPath(*file);
      RefreshQueries.emplace_back(*query);
    }
  } else {
    LoadJsonFromPath(CacheFile("galleries.json"));
    RefreshQueries.emplace_back(std::nullopt);
  }
  LoadOutdatedJsonFromPath(CacheFile("outdatedGalleries.json"));
}

void RemoteContentLoaderV2::LoadJsonFromPath(const std::string& path) {
  try {
    if (!engine::files::FileExists(path)) return;
    auto text = engine::files::ReadAllText(path);
    if (!text) return;
    auto data = engine::json::FromText<std::shared_ptr<RemoteData>>(*text);
    if (!data) return;
    // Records are gathered in local lists first, so an error while walking the document leaves
    // both maps as they were.
    std::vector<std::shared_ptr<RemoteGallery>> galleries;
    for (const auto& g : Items(data->Galleries)) galleries.push_back(g);
    std::vector<std::shared_ptr<RemoteProject>> projects;
    for (const auto& project : Items(data->Projects)) {
      if (!project) continue;
      project->EmptyParentId();
      project->FillGalleriesParentID();
      auto inHierarchy = project->GetAllGalleriesInHierarchy();
      galleries.insert(galleries.end(), inHierarchy.begin(), inHierarchy.end());
      auto withContent = project->GetAllProjectsWithContentInHierarchy();
      projects.insert(projects.end(), withContent.begin(), withContent.end());
    }
    for (const auto& p : projects) CachedProjects[p->Id] = p;
    // Later entries win: a gallery listed both on its own and inside a project ends up as the
    // project's record, because those are appended after the document's own list.
    for (const auto& g : galleries)
      if (g && !g->isInvalid()) CachedGalleries[g->Id] = g;
  } catch (...) {
    // What was loaded so far stays.
  }
}

void RemoteContentLoaderV2::LoadOutdatedJsonFromPath(const std::string& path) {
  try {
    if (!engine::files::FileExists(path)) return;
    auto text = engine::files::ReadAllText(path);
    if (!text) return;
    auto stored = engine::json::FromText<std::map<std::string, std::shared_ptr<RemoteGallery>>>(*text);
    // A stored entry is taken only if a loaded document still lists its gallery; others are left
    // behind.
    for (const auto& [id, record] : stored)
      if (record && CachedGalleries.count(id)) outdatedGalleries[id] = record;
    // Puts the stored record in place of the document's, so LoadCachedContent hands over the
    // stored one.
    for (const auto& [id, record] : outdatedGalleries)
      if (record && !record->isInvalid()) CachedGalleries[id] = record;
  } catch (...) {
  }
}

void RemoteContentLoaderV2::LoadCachedContent(const std::string& cachedContentPath) {
  for (const auto& project : Snapshot(CachedProjects)) {
    // One project that cannot be handed over leaves the others, and the galleries, to open.
    try {
      OnProjectDownloaded(project, project->CheckFilesAvailability());
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Cached project could not be opened: ") + e.what());
    } catch (...) {
      engine::Log::Error("Cached project could not be opened");
    }
  }
  for (const auto& gallery : Snapshot(CachedGalleries)) {
    try {
      // Each gallery gets just the entries with its own id, and gets them before the hand-over, so
      // they are applied by the time a viewer gallery is built. Without a matching entry it is
      // given an empty list.
      if (DepthmapSettingsOverrideInfos) {
        std::vector<DepthmapSettingsOverrideInfo> mine;
        for (const auto& entry : *DepthmapSettingsOverrideInfos)
          if (entry.galleryId == gallery->Id) mine.push_back(entry);
        gallery->ApplyDepthmapSettingsOverride(mine);
      }
      OnGalleryDownloaded(gallery, gallery->CheckGalleryLocalContentAvailability(cachedContentPath, true, true));
    } catch (...) {
      // The next gallery follows.
    }
  }
}

void RemoteContentLoaderV2::EnableAllCachedContent() {
  SetUpClass();
  for (const auto& gallery : Snapshot(CachedGalleries)) {
    try {
      OnGalleryDownloaded(gallery,
                          gallery->CheckGalleryLocalContentAvailability(Directories::USER_GALLERIES(), false, false));
    } catch (...) {
    }
  }
}

void RemoteContentLoaderV2::OnGalleryDownloaded(const std::shared_ptr<RemoteGallery>& remoteGallery,
                                                bool allContentAvailable) {
  if (!remoteGallery) return;
  const std::string& id = remoteGallery->Id;
  // The cache's record follows what is on the device also while no content manager exists
  // (a download that outlives the viewer scene): otherwise every later pass would take the
  // gallery for a new one and fetch its files again.
  if (allContentAvailable && outdatedGalleries.count(id)) {
    // The store is saved at once; otherwise the next start would read the old entry back and put
    // it over the record kept below.
    outdatedGalleries.erase(id);
    SaveOutdatedJson();
  }
  // Example: g1 has an outdated entry. If its new record arrives with content missing, the entry
  // stays and the cache keeps the old record. Once all content is there, the entry is gone by this
  // line and the new record is stored.
  if (!outdatedGalleries.count(id)) CachedGalleries[id] = remoteGallery;
  auto* library = ContentManagerLibrary();
  if (!library) return;
  // When Update returns false, the gallery is built from its cached files and raised as new
  // content; when it returns true, no event is raised.
  if (!library->Galleries().Update(*remoteGallery, allContentAvailable)) {
    auto gallery = CachedContentLoader::LoadGallery(*remoteGallery, Directories::USER_GALLERIES());
    ActionExtentions::InvokeIfNotNull(E_OnSingleContentLoaded, std::shared_ptr<Varnok::Pano::ViewableContent>(gallery));
  }
}

void RemoteContentLoaderV2::OnProjectDownloaded(const std::shared_ptr<RemoteProject>& remoteProject,
                                                bool CustomContentComplete) {
  if (!remoteProject) return;
  CachedProjects[remoteProject->Id] = remoteProject;
  auto* library = ContentManagerLibrary();
  if (!library) return;
  std::shared_ptr<Varnok::Pano::Project> project = library->Projects().Get(remoteProject->Id);
  if (project) {
    project->DownloadStatus = Varnok::Pano::DownloadStatus::Downloaded;
    // Update answers with a map from gallery id to whether the gallery belongs to this project.
    // For {g1: true, g2: false}, g1 gets this project's id as its parent and g2 an empty one, in
    // the viewer's gallery and in the cached record alike. An id the library does not hold is
    // passed over, cached record included.
    const auto membership = project->Update(remoteProject);
    for (const auto& [galleryId, belongs] : membership) {
      std::shared_ptr<Varnok::Pano::Gallery> gallery;
      if (!library->Galleries().TryGetGallery(galleryId, gallery) || !gallery) continue;
      gallery->UpdateParentID(belongs ? remoteProject->Id : std::string());
      if (auto cached = CachedGalleries.find(galleryId); cached != CachedGalleries.end() && cached->second)
        cached->second->ParentId = belongs ? remoteProject->Id : std::string();
    }
    if (!membership.empty() && ContentManagerLink::RefreshContentView) ContentManagerLink::RefreshContentView();
  } else {
    project = std::make_shared<Varnok::Pano::Project>(remoteProject, nullptr);
    project->DownloadStatus = Varnok::Pano::DownloadStatus::Downloaded;
    project->Setup();
    ActionExtentions::InvokeIfNotNull(E_OnSingleContentLoaded, std::shared_ptr<Varnok::Pano::ViewableContent>(project));
  }
  // Set last for both branches, so listeners of the event above run before a new project has this
  // value.
  project->CustomContentComplete = CustomContentComplete;
}

// An empty store deletes its file, so no old entry is read back at the next start. A failed write
// is swallowed and the store in memory stays as it is.
void RemoteContentLoaderV2::SaveOutdatedJson() {
  try {
    const std::string path = CacheFile("outdatedGalleries.json");
    if (!outdatedGalleries.empty()) {
      engine::files::CreateDirectories(Directories::USER_GALLERIES());
      engine::files::WriteAllText(path, engine::json::ToText(outdatedGalleries));
    } else if (engine::files::FileExists(path)) {
      engine::files::Delete(path);
    }
  } catch (...) {
  }
}

// The started event marks the step from idle to busy only. Starting 2 from status 0 raises it and
// gives 2; starting 4 after that gives 6 without a second event.
void RemoteContentLoaderV2::OnDownloadStarted(int32_t bits) {
  if (LoadingStatus == 0) {
    IsDownloadingContent = true;
    ActionExtentions::InvokeIfNotNull(E_OnDownloadStarted);
  }
  LoadingStatus |= bits;
}

void RemoteContentLoaderV2::OnDownloadFinished(int32_t bits) {
  // The finished event needs the given bits to be all that is left: from status 6, finishing 2
  // leaves 4 silently, and finishing 4 then raises it. Listeners still see the old status, as the
  // bits are cleared after the call.
  if (LoadingStatus != 0 && bits == LoadingStatus) {
    IsDownloadingContent = false;
    ActionExtentions::InvokeIfNotNull(E_OnFinished);
  }
  LoadingStatus &= ~bits;
}

void RemoteContentLoaderV2::StartSync() {
  SetUpClass();
  if (SyncDisabled) {
    engine::Log::Debug("[RemoteContentLoader] Sync is disabled");
    return;
  }
  // A second call while the loops run starts nothing; AbortSync clears the flag once they have
  // ended.
  if (SyncEnabled) return;
  SyncEnabled = true;
  // Each runs to its first wait before the next starts: the thumbnail loop takes the
  // content loop's cancellation source.
  engine::Spawn(JsonSyncLoop());
  engine::Spawn(ContentDownloadLoop());
  engine::Spawn(ThumbnailsDownloadLoop());
}

// Stops the content loops as well as the document loop, and completes only after onAborted has
// run. The flag argument is not used.
engine::Task<void> RemoteContentLoaderV2::AbortSyncAwaitable(std::function<void()> onAborted, bool) {
  auto inner = AbortSync(true, std::move(onAborted), false);
  co_await inner;
}

// Returns without waiting for the loops to end; work that depends on that belongs in onAborted.
void RemoteContentLoaderV2::AbortSync(std::function<void()> onAborted, bool) {
  engine::Spawn(AbortSyncAwaitable(std::move(onAborted), false));
}

engine::Task<void> RemoteContentLoaderV2::AbortSync(bool stopContentDownload, std::function<void()> onAborted, bool) {
  // Cancel only asks the loops to stop, hence the wait below, one frame at a time. With
  // stopContentDownload false, the content source is neither cancelled nor waited for.
  if (_syncCancellationTokenSource) _syncCancellationTokenSource->Cancel();
  if (stopContentDownload && _cotentDownloadCancellationTokenSource) _cotentDownloadCancellationTokenSource->Cancel();
  // Each loop clears its own source when it ends.
  while (_syncCancellationTokenSource || (stopContentDownload && _cotentDownloadCancellationTokenSource))
    co_await engine::NextFrame{};
  // Cleared only after the wait, so a StartSync call made in between cannot put new loops beside
  // the ones still ending. onAborted comes after it and may therefore start the sync again.
  SyncEnabled = false;
  if (onAborted) onAborted();
}

void RemoteContentLoaderV2::DisableSync() {
  // Set before the abort, so that a StartSync call from then on is refused, even once SyncEnabled
  // is cleared.
  SyncDisabled = true;
  AbortSync(nullptr, false);
}

// Works on memory only: the files in the cache folder stay. The token sources are dropped without
// a Cancel call, so loops should have been aborted and have ended before this runs. Delegates are
// emptied too, and listeners must subscribe again.
void RemoteContentLoaderV2::Reset() {
  outdatedGalleries.clear();
  _notifiedAboutNetworkError = false;
  _lastCorruptedDataNotif = 0;
  SyncLoopStartTime = 0;
  MinSyncLoopInterval = 5;
  SyncEnabled = false;
  SyncDisabled = false;
  UseSystemDownloader = false;
  // Lets the next load or start read UseSystemDownloader from the settings again.
  _classSetUp = false;
  E_OnFinished = nullptr;
  E_OnDownloadStarted = nullptr;
  E_OnSingleContentLoaded = nullptr;
  IsDownloadingContent = false;
  InitDone = false;
  NoConnection = false;
  _loggedSyncProblems.clear();
  LoadingStatus = 0;
  RecentSyncQueryId = "None";
  RefreshQueries.clear();
  SyncQueue = {};
  CachedGalleries.clear();
  CachedProjects.clear();
  GalleriesDownloadQueue = {};
  ProjectsDownloadQueue = {};
  GalleriesToDownload.clear();
  ProjectsToDownload.clear();
  ThumbnailsDownloadQueue = {};
  ThumbnailsToDownload.clear();
  GalleriesToRemove.clear();
  ProjectsToRemove.clear();
  _syncCancellationTokenSource = nullptr;
  _cotentDownloadCancellationTokenSource = nullptr;
  _currentGalleryDownload.clear();
  _currentThumbnailDownload.clear();
  _syncingThumbnails = false;
  ContentFileDownloadProgress = nullptr;
  FilesToDownloadForCurrentGallery = 0;
  FileDownloadIndexForCurrentGallery = 0;
  MaxQueryRetriesPerPass = 3;
  RetryBackoffMs = 500;
  _queryAttempts.clear();
  _appliedDocuments.clear();
  // Back to none rather than an empty list, so LoadCachedContent skips the override step until a
  // file is loaded.
  DepthmapSettingsOverrideInfos.reset();
}

}  // namespace Varnok
