/*
 * Drives the whole program from one singleton that holds the objects, routines, task waits, hooks,
 * scenes and clock. Step advances time and takes a frame through its phases in a fixed order, from
 * physics through input, update, routines and render to cleanup, where queued destructions and
 * scene loads happen. Run repeats Step until quitting or a frame limit. The lists may change while
 * callbacks run, so the loops work on copies, and Time, Application and SceneManager are thin
 * fronts over the singleton's fields.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <thread>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/ThreadPool.h"

namespace engine {

Delegate<void(int)> SceneManager::sceneLoaded;

Engine& Engine::Get() {
  static Engine* e = new Engine();  // lives until exit; components may outlive static destructors
  return *e;
}

double Engine::Clock::Now() const {
  if (manual) return manualNow;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Engine::UseManualClock(bool manual) {
  if (manual == clock.manual) return;
  // The time is read before the mode changes, so the clock goes on without a jump: leaving manual
  // mode at 5 s puts start 5 s in the past, and Now() continues from 5.
  double now = clock.Now();
  clock.manual = manual;
  clock.manualNow = now;
  clock.start = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(now));
}

void Engine::Reset() {
  // Returns the engine to an empty state with a manual clock at zero. Registered scenes and hooks
  // stay. Destruction walks a copy and starts at the roots only.
  auto all = objects_;
  for (auto& o : all)
    if (!o->parent()) DestroyImmediate(o);
  objects_.clear();
  for (auto& r : routines_) r->Stop();
  routines_.clear();
  taskWaits_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  pendingSceneOps.clear();
  pendingScene = -1;
  activeScene = -1;
  buildingScene = -1;
  time = unscaledTime = 0;
  deltaTime = unscaledDeltaTime = 0;
  timeScale = 1;
  frameCount = 0;
  targetFrameRate = -1;
  quitRequested = false;
  clock = Clock{};
  clock.manual = true;
  phase_ = FramePhase::Idle;
  // Actions still queued run now, against the emptied engine, rather than in the first frame that
  // follows.
  MainThread::RunPending();
}

int Engine::AddHook(HookPhase phase, std::function<void()> fn) {
  int id = nextHook_++;
  hooks_.push_back({id, phase, std::move(fn)});
  return id;
}

void Engine::RemoveHook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](auto& h) { return h.id == id; }), hooks_.end());
}

void Engine::RunHooks(HookPhase phase) {
  // Because of the copy, a hook may add or remove hooks, itself included. One added during the
  // pass first runs in the next pass of its phase; one removed by an earlier hook still runs this
  // time.
  auto hooks = hooks_;
  for (auto& h : hooks)
    if (h.phase == phase) h.fn();
}

void Engine::RegisterObject(const std::shared_ptr<Object>& o) { objects_.push_back(o); }

void Engine::ForgetObject(Object* o) {
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; }),
                 objects_.end());
}

std::vector<std::shared_ptr<Object>> Engine::Objects() const { return objects_; }

void Engine::RegisterRoutine(const Coroutine& r) { routines_.push_back(r); }

void Engine::AddTaskWait(Wait wait, std::coroutine_handle<> h) { taskWaits_.push_back({std::move(wait), h}); }

void Engine::QueueDestroy(const std::shared_ptr<Object>& o) { destroyObjects_.push_back(o); }
void Engine::QueueDestroy(const std::shared_ptr<Component>& c) { destroyComponents_.push_back(c); }

namespace {
// Over a copy of the list: a component may create or destroy objects as it runs.
template <class F>
void ForEachComponent(std::vector<std::shared_ptr<Object>> objects, F&& f) {
  for (auto& o : objects) {
    if (!o->alive() || !o->activeInHierarchy()) continue;
    auto comps = o->components();
    for (auto& c : comps) {
      // Tested again for each component, since the one before may have destroyed or disabled it or
      // switched the object off. An exception is logged and the remaining components still run.
      if (!c->alive() || !c->enabled() || !o->activeInHierarchy()) continue;
      try {
        f(*c);
      } catch (const std::exception& e) {
        Log::Error("exception in " + c->name() + ": " + e.what());
      }
    }
  }
}
}  // namespace

void Engine::RunRoutines(bool endOfFrame) {
  auto snapshot = routines_;
  for (auto& r : snapshot) {
    // A routine that is already executing further up the call stack must not be stepped again.
    if (r->Ended() || r->running) continue;
    bool ready = endOfFrame ? r->wait.ReadyAtEndOfFrame() : r->wait.ReadyInRoutinePhase();
    if (ready) r->Step();
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->Ended(); }),
                  routines_.end());

  // Ready tasks are taken off the list first and resumed after the scan, because a resumed task
  // may post its next wait into taskWaits_ and upset the iteration. Such a new wait is first
  // tested in a later pass.
  std::vector<std::coroutine_handle<>> ready;
  for (size_t i = 0; i < taskWaits_.size();) {
    auto& w = taskWaits_[i].wait;
    if (endOfFrame ? w.ReadyAtEndOfFrame() : w.ReadyInRoutinePhase()) {
      ready.push_back(taskWaits_[i].h);
      taskWaits_.erase(taskWaits_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (auto h : ready) h.resume();
}

void Engine::RunDestroys() {
  // Both queues are emptied before anything is destroyed, so whatever gets queued meanwhile is
  // kept for the next frame's cleanup.
  auto comps = std::move(destroyComponents_);
  destroyComponents_.clear();
  for (auto& c : comps) DestroyImmediate(c);
  auto objs = std::move(destroyObjects_);
  destroyObjects_.clear();
  for (auto& o : objs) DestroyImmediate(o);
}

void Engine::LoadSceneNow(int buildIndex) {
  auto it = scenes.find(buildIndex);
  // An unknown index leaves the current scene untouched.
  if (it == scenes.end()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return;
  }
  auto old = objects_;
  for (auto& o : old)
    if (o->alive() && !o->parent() && o->scene() != Object::kPersistentScene) DestroyImmediate(o);
  activeScene = buildIndex;
  buildingScene = buildIndex;
  // Serials above this mark belong to objects the builder makes, which tells them from persistent
  // ones that were there before.
  const uint64_t before = Object::LastSerial();
  try {
    it->second.builder();
  } catch (const std::exception& e) {
    // A builder that throws does not stop the load: what it made so far is woken and sceneLoaded
    // still fires.
    Log::Error("building scene " + std::to_string(buildIndex) + " failed: " + e.what());
  }
  buildingScene = -1;
  // Second phase: everything of the scene exists; now the creation hooks run.
  auto created = objects_;
  for (auto& o : created) {
    // Objects made by the builder, also those it marked to be kept across loads.
    if (o->serial() <= before || !o->alive() || !o->activeInHierarchy()) continue;
    auto comps = o->components();
    for (auto& c : comps) Object::Wake(c);
  }
  Log::Debug("scene " + std::to_string(buildIndex) + " loaded");
  SceneManager::sceneLoaded(buildIndex);
}

void Engine::Step(double dt) {
  ENGINE_ASSERT_MAIN_THREAD("Engine::Step");
  if (clock.manual) clock.manualNow += dt;
  ++frameCount;
  unscaledDeltaTime = static_cast<float>(dt);
  unscaledTime += dt;
  // Only the scaled pair follows timeScale: with dt 0.02 and scale 0.5, time grows by 0.01 and
  // unscaledTime by 0.02.
  deltaTime = static_cast<float>(dt * timeScale);
  time += dt * timeScale;

  phase_ = FramePhase::Physics;
  ForEachComponent(objects_, [](Component& c) {
    // Start runs later in the frame, so a component gets its first FixedUpdate in the frame after
    // its Start.
    if (c.started_) c.FixedUpdate();
  });

  phase_ = FramePhase::Input;
  RunHooks(HookPhase::Input);
  // Results posted by worker threads arrive before Update, which can use them in the same frame.
  MainThread::RunPending();

  phase_ = FramePhase::Update;
  {
    auto objs = objects_;
    // Collected first, then started: a component created by some Start is not in this list and
    // waits for the next frame, as the started_ test below also keeps it from Update.
    std::vector<std::shared_ptr<Component>> toStart;
    for (auto& o : objs) {
      if (!o->alive() || !o->activeInHierarchy()) continue;
      for (auto& c : o->components())
        if (c->alive() && c->enabled() && c->awoken() && !c->started_) toStart.push_back(c);
    }
    for (auto& c : toStart) {
      // An earlier Start in this loop may have disabled or destroyed it.
      if (!c->isActiveAndEnabled() || c->started_) continue;
      // Set before the call, so a Start that throws is not tried again.
      c->started_ = true;
      try {
        c->Start();
      } catch (const std::exception& e) {
        Log::Error("Start of " + c->name() + " failed: " + e.what());
      }
    }
    ForEachComponent(objects_, [](Component& c) {
      if (c.started_) c.Update();
    });
  }

  phase_ = FramePhase::Routines;
  RunRoutines(false);

  phase_ = FramePhase::LateUpdate;
  ForEachComponent(objects_, [](Component& c) {
    if (c.started_) c.LateUpdate();
  });

  phase_ = FramePhase::Render;
  RunHooks(HookPhase::Render);

  phase_ = FramePhase::EndOfFrame;
  RunRoutines(true);

  phase_ = FramePhase::Cleanup;
  RunDestroys();
  if (pendingScene >= 0) {
    int index = pendingScene;
    // Cleared before loading, so a scene requested while this one is built is loaded in the next
    // frame.
    pendingScene = -1;
    LoadSceneNow(index);
    auto ops = std::move(pendingSceneOps);
    pendingSceneOps.clear();
    for (auto& op : ops) op->SetDone();
  }

  phase_ = FramePhase::PostFrame;
  RunHooks(HookPhase::PostFrame);
  phase_ = FramePhase::Idle;
}

void Engine::Run(long long maxFrames, double fixedDt) {
  // A positive fixedDt gives a manual clock and equal steps without sleeping; otherwise dt is
  // measured. A maxFrames of zero or less means no limit.
  UseManualClock(fixedDt > 0);
  double last = clock.Now();
  long long frames = 0;
  while (!quitRequested && (maxFrames <= 0 || frames < maxFrames)) {
    double dt;
    if (fixedDt > 0) {
      dt = fixedDt;
    } else {
      double now = clock.Now();
      dt = std::max(0.0, now - last);
      last = now;
    }
    Step(dt);
    ++frames;
    if (fixedDt <= 0 && targetFrameRate > 0) {
      // Counted from the frame's start, so work time is taken off the sleep: at 50 fps a frame
      // that took 5 ms sleeps 15 ms. The default rate of -1 never sleeps.
      double next = last + 1.0 / targetFrameRate;
      double wait = next - clock.Now();
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  ForEachComponent(objects_, [](Component& c) { c.OnApplicationQuit(); });
}

// ---- Time / Application / SceneManager ----

double Time::time() { return Engine::Get().time; }
float Time::deltaTime() { return Engine::Get().deltaTime; }
double Time::unscaledTime() { return Engine::Get().unscaledTime; }
float Time::unscaledDeltaTime() { return Engine::Get().unscaledDeltaTime; }
double Time::realtimeSinceStartup() { return Engine::Get().clock.Now(); }
float Time::timeScale() { return Engine::Get().timeScale; }
void Time::SetTimeScale(float s) { Engine::Get().timeScale = s; }
long long Time::frameCount() { return Engine::Get().frameCount; }

int Application::targetFrameRate() { return Engine::Get().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Engine::Get().targetFrameRate = fps; }
void Application::Quit() { Engine::Get().quitRequested = true; }
bool Application::isQuitting() { return Engine::Get().quitRequested; }
void Application::SendPause(bool paused) {
  ForEachComponent(Engine::Get().Objects(), [paused](Component& c) { c.OnApplicationPause(paused); });
}
void Application::SendFocus(bool focused) {
  ForEachComponent(Engine::Get().Objects(), [focused](Component& c) { c.OnApplicationFocus(focused); });
}

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  // Registering an index again replaces its scene.
  Engine::Get().scenes[buildIndex] = {std::move(name), std::move(builder)};
}
int SceneManager::sceneCount() { return static_cast<int>(Engine::Get().scenes.size()); }
int SceneManager::activeBuildIndex() { return Engine::Get().activeScene; }
bool SceneManager::isBuilding() { return Engine::Get().buildingScene >= 0; }

void SceneManager::LoadScene(int buildIndex) {
  auto& e = Engine::Get();
  // Between frames the load happens at once. Inside a frame it waits for Cleanup, because
  // replacing the objects would pull them from under the running phase; a request from a PostFrame
  // hook waits for the next frame's Cleanup.
  if (e.phase() == FramePhase::Idle)
    e.LoadSceneNow(buildIndex);
  else
    e.pendingScene = buildIndex;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto& e = Engine::Get();
  auto op = std::make_shared<AsyncOperation>();
  // Deferred even when idle. One index is pending at a time: after requests for 1 and then 2 in a
  // frame, scene 2 loads and both operations finish.
  e.pendingScene = buildIndex;
  e.pendingSceneOps.push_back(op);
  return op;
}

std::shared_ptr<Object> FindObject(const std::string& name, bool includeInactive) {
  // With equal names the object registered first wins.
  for (auto& o : Engine::Get().Objects())
    if (o->alive() && o->name() == name && (includeInactive || o->activeInHierarchy())) return o;
  return nullptr;
}

}  // namespace engine
