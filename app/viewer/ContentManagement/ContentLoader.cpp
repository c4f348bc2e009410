/*
 * Runs the start-up loading and merges what several loaders deliver into one event.
 * EnsureConnected hooks the sources to Forward, and LoadRoutine then calls them in order, local
 * sources before the portal's. Progress is a set of bits in CurrentTasks, changed through
 * OnLoadingStarted and OnLoadingFinished, which raise their events when the set leaves or returns
 * to None.
 */
#include "viewer/ContentManagement/ContentLoader.h"

#include <exception>

#include "viewer/packages/PackageLoader.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/ContentManagement/PredefinedContentLoader.h"
#include "viewer/content_model/Pano.h"
#include "viewer/local/PanoLoader.h"
#include "records/LoginPlugin/UserInfo.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "foundation/Directories.h"

namespace Varnok::Pano {

namespace {
void Forward(const std::shared_ptr<ViewableContent>& content) {
  ActionExtentions::InvokeIfNotNull(ContentLoader::E_OnSingleContentLoaded, content);
}
}  // namespace

// Called at the head of each entry that touches the flags, and the guard keeps a source from being
// hooked twice, which would deliver its content twice.
void ContentLoader::EnsureConnected() {
  if (s_connected) return;
  s_connected = true;
  PredefinedContentLoader::E_OnSingleContentLoaded += Forward;
  PackageLoader::E_OnSingleContentLoaded += [](std::shared_ptr<ViewableContent> c) { Forward(c); };
  PanoLoader::E_OnPanoLoaded += [](const std::shared_ptr<Pano>& pano) { Forward(std::shared_ptr<ViewableContent>(pano)); };
  RemoteContentLoaderV2::E_OnSingleContentLoaded += [](std::shared_ptr<ViewableContent> c) { Forward(c); };
  RemoteContentLoaderV2::E_OnDownloadStarted += [] { OnLoadingStarted(Remote); };
  RemoteContentLoaderV2::E_OnFinished += [] { OnLoadingFinished(Remote); };
}

void ContentLoader::OnLoadingStarted(int32_t tasks) {
  EnsureConnected();
  // Only the step away from None raises the started event; tasks that join later just add their
  // bits.
  if (CurrentTasks == None) {
    CurrentTasks = static_cast<LoadTasks>(tasks);
    ActionExtentions::InvokeIfNotNull(E_LoadingStarted);
    return;
  }
  CurrentTasks = static_cast<LoadTasks>(CurrentTasks | tasks);
}

void ContentLoader::OnLoadingFinished(int32_t tasks) {
  EnsureConnected();
  // Compared before the bits are cleared, so the event comes with the last task. From 7 (1, 2 and
  // 4), ending 2 leaves 5, ending 4 leaves 1, and ending 1 then raises it. With Remote still
  // running, ending 1 out of 9 leaves 8 and stays silent.
  const bool wereAll = CurrentTasks != None && tasks == CurrentTasks;
  CurrentTasks = static_cast<LoadTasks>(CurrentTasks & ~tasks);
  if (wereAll) ActionExtentions::InvokeIfNotNull(E_LoadingFinished);
}

void ContentLoader::Load() {
  EnsureConnected();
  Coroutiner::RunCoroutine(LoadRoutine());
}

void ContentLoader::LoadLateContent(const std::string& url) {
  engine::Spawn(RemoteContentLoaderV2::DownloadLateContent(url));
}

engine::Routine ContentLoader::LoadRoutine() {
  engine::Log::Debug("[Content loader] Load called");
  // The three flags go up together, so finishing the predefined content cannot bring the set to
  // None while the local panos are still to come.
  OnLoadingStarted(Initialization | Predefined | Local);
  try {
    PredefinedContentLoader::Load();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[Content loader] Predefined content failed: ") + e.what());
  }
  OnLoadingFinished(Predefined);
  PackageLoader::TryLoadOfflinePackages();
  try {
    PanoLoader::LoadPanos();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[Content loader] Local panos failed: ") + e.what());
  }
  OnLoadingFinished(Local);
  engine::Log::Debug("[Content loader] After local loading");
  try {
    // Offline packages without a user record need no portal sync, so whatever is cached is simply
    // enabled.
    if (PackageLoader::OfflinePackageLoaded && !UserInfo::HasInstance()) {
      RemoteContentLoaderV2::EnableAllCachedContent();
    } else {
      RemoteContentLoaderV2::LoadDepthmapSettingsOverride();
      engine::Log::Debug("[Content loader] Start Remote cached content load");
      RemoteContentLoaderV2::LoadCachedData();
      engine::Log::Debug("[Content loader] Loaded cached data");
      RemoteContentLoaderV2::LoadCachedContent(Directories::USER_GALLERIES());
      engine::Log::Debug("[Content loader] Loaded Cached content");
      RemoteContentLoaderV2::EnableAllCachedContent();
      // One frame passes between enabling the cached content and starting the sync.
      co_await engine::NextFrame{};
      RemoteContentLoaderV2::StartSync();
      engine::Log::Debug("[Content loader] After Started sync");
    }
  } catch (const std::exception& e) {
    // The sequence ends here; its flag must not stay set.
    engine::Log::Error(std::string("[Content loader] Portal content failed: ") + e.what());
    OnLoadingFinished(Initialization);
    co_return;
  }
  // Initialization stays set during this wait, so IsLoadingContent remains true even if no other
  // task is running. The wait uses real time, so a changed time scale does not stretch it.
  co_await engine::WaitSecondsRealtime{FinalWaitSeconds};
  OnLoadingFinished(Initialization);
}

void ContentLoader::Reset() {
  CurrentTasks = None;
  E_OnSingleContentLoaded = nullptr;
  E_LoadingStarted = nullptr;
  E_LoadingFinished = nullptr;
  PredefinedContentLoader::E_OnSingleContentLoaded = nullptr;
  PanoLoader::E_OnPanoLoaded = nullptr;
  PackageLoader::E_OnSingleContentLoaded = nullptr;
  s_connected = false;
}

}  // namespace Varnok::Pano
