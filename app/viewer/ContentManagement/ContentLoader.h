#pragma once
// The viewer scene's start-up loading sequence: predefined content, offline packages,
// local panos, then the cached and remote portal content. Every content a source delivers
// is raised once through E_OnSingleContentLoaded. The task flags tell whether loading is
// going on; E_LoadingStarted and E_LoadingFinished follow their changes.
//
// A failing task clears its own flag and is reported (a toast and the log), so that
// IsLoadingContent never stays true for a task that has ended. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Routine.h"

namespace Varnok::Pano {

class ViewableContent;

class ContentLoader {
 public:
  enum LoadTasks : int32_t { None = 0, Initialization = 1, Predefined = 2, Local = 4, Remote = 8, OfflinePackage = 16 };

  static inline LoadTasks CurrentTasks = None;
  static inline engine::Delegate<void(const std::shared_ptr<ViewableContent>&)> E_OnSingleContentLoaded;
  static inline engine::Delegate<void()> E_LoadingStarted;
  static inline engine::Delegate<void()> E_LoadingFinished;
  static bool IsLoadingContent() { return CurrentTasks != None; }

  // Starts the sequence on the routine host; returns at its first wait.
  static void Load();
  // Opens the tour a link names (the remote loader's late-content download).
  static void LoadLateContent(const std::string& url);
  static void OnLoadingStarted(int32_t tasks);
  static void OnLoadingFinished(int32_t tasks);

  // Seconds waited at the end of the sequence before Initialization ends.
  static inline float FinalWaitSeconds = 3.0f;

  // Clears flags, events and the source connections (tests).
  static void Reset();

 private:
  static void EnsureConnected();
  static engine::Routine LoadRoutine();
  static inline bool s_connected = false;
};

}  // namespace Varnok::Pano
