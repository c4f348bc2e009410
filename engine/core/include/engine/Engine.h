#pragma once
// The frame loop, time and scenes.
//
// Frame order (one Engine::Step):
//   1. time advances (frame count, delta, scaled and unscaled time)
//   1a. FixedUpdate of started components: the one physics step of the frame (ray casts
//      that the input phase then uses see the transforms of the previous frame)
//   2. Input hooks (platform input, UI event system, HTTP polling)
//   3. main-thread action queue
//   4. Start of components that have not started, then Update
//   5. routines and tasks whose waits are met (a routine started in this frame's Update
//      already ran its first step and is not stepped again here)
//   6. LateUpdate
//   7. Render hooks
//   8. end-of-frame routines and tasks
//   9. deferred destroys, then a requested scene load
//  10. PostFrame hooks (render-thread plug-in events), then the next frame
//
// The clock is injected: the runner uses the wall clock; tests call Step(dt) with a fixed
// delta. Engine::Get() is the one engine; Reset() returns it to a blank state for tests.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Wait.h"

namespace engine {

enum class FramePhase { Idle, Physics, Input, Update, Routines, LateUpdate, Render, EndOfFrame, Cleanup, PostFrame };
enum class HookPhase { Input, Render, PostFrame };

class Time {
 public:
  static double time();               // scaled, at the start of the frame
  static float deltaTime();
  static double unscaledTime();
  static float unscaledDeltaTime();
  static double realtimeSinceStartup();  // the clock now
  static float timeScale();
  static void SetTimeScale(float scale);
  static long long frameCount();
};

class Application {
 public:
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);  // -1: unthrottled
  static void Quit();
  static bool isQuitting();
  static bool isEditor() { return false; }
  // Delivered to every live component.
  static void SendPause(bool paused);
  static void SendFocus(bool focused);
};

class SceneManager {
 public:
  using Builder = std::function<void()>;
  static void Register(int buildIndex, std::string name, Builder builder);
  static int sceneCount();
  // The active scene's build index; -1 before the first load.
  static int activeBuildIndex();
  // Replaces the current scene at the end of this frame (at once when no frame runs).
  static void LoadScene(int buildIndex);
  // Loads at the end of the next frame; done when loaded.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  static bool isBuilding();
  static Delegate<void(int)> sceneLoaded;
};

class Engine {
 public:
  static Engine& Get();

  // Destroys every object (kept ones too), drops routines and waiting tasks, and resets
  // time. Scene registrations and frame hooks stay (engine modules own their hooks).
  void Reset();

  // One frame with the given unscaled delta (seconds).
  void Step(double dt);
  // Steps until Application::Quit, or `maxFrames` frames (0: no limit). fixedDt > 0: that
  // delta each frame and no throttling; otherwise the wall clock, throttled to the
  // target frame rate.
  void Run(long long maxFrames, double fixedDt);

  // The clock that realtimeSinceStartup reads; defaults to the wall clock. Step() with a
  // manual clock advances it by dt.
  void UseManualClock(bool manual);

  int AddHook(HookPhase phase, std::function<void()> fn);
  void RemoveHook(int id);

  FramePhase phase() const { return phase_; }

  // Engine internals used by objects, routines and tasks.
  void RegisterObject(const std::shared_ptr<Object>& o);
  void RegisterRoutine(const Coroutine& r);
  void AddTaskWait(Wait wait, std::coroutine_handle<> h);
  void QueueDestroy(const std::shared_ptr<Object>& o);
  void QueueDestroy(const std::shared_ptr<Component>& c);
  std::vector<std::shared_ptr<Object>> Objects() const;  // live, in creation order
  void ForgetObject(Object* o);

  // Public so the frame loop's pieces can be tested on their own.
  struct Clock {
    bool manual = false;
    double manualNow = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double Now() const;
  };
  Clock clock;
  double time = 0, unscaledTime = 0;
  float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
  long long frameCount = 0;
  int targetFrameRate = -1;
  bool quitRequested = false;

  struct SceneEntry {
    std::string name;
    SceneManager::Builder builder;
  };
  std::map<int, SceneEntry> scenes;
  int activeScene = -1;
  int buildingScene = -1;  // >= 0 while a scene's objects are being created
  int pendingScene = -1;
  std::vector<std::shared_ptr<AsyncOperation>> pendingSceneOps;
  void LoadSceneNow(int buildIndex);

 private:
  Engine() = default;
  void RunRoutines(bool endOfFrame);
  void RunDestroys();

  FramePhase phase_ = FramePhase::Idle;
  std::vector<std::shared_ptr<Object>> objects_;
  std::vector<Coroutine> routines_;
  struct TaskWait {
    Wait wait;
    std::coroutine_handle<> h;
  };
  std::vector<TaskWait> taskWaits_;
  std::vector<std::shared_ptr<Object>> destroyObjects_;
  std::vector<std::shared_ptr<Component>> destroyComponents_;
  struct Hook {
    int id;
    HookPhase phase;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  int nextHook_ = 1;
  void RunHooks(HookPhase phase);
};

// Active components of type T (active object, enabled) among loaded objects; during a
// scene build also those not yet awake.
template <class T>
std::shared_ptr<T> FindObjectOfType() {
  for (auto& o : Engine::Get().Objects()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (c->alive() && c->enabled())
        if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
  }
  return nullptr;
}
template <class T>
std::vector<std::shared_ptr<T>> FindObjectsOfType() {
  std::vector<std::shared_ptr<T>> out;
  for (auto& o : Engine::Get().Objects()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (c->alive() && c->enabled())
        if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
  }
  return out;
}
// First live object of that name, active ones only unless asked.
std::shared_ptr<Object> FindObject(const std::string& name, bool includeInactive = false);

}  // namespace engine
