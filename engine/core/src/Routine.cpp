/*
 * Runs coroutines as stacks of frames. When a routine awaits another, the child goes on top of the
 * RoutineState's stack, and Step resumes the top frame until it waits, fails, is stopped or the
 * stack is empty. A Wait records the condition, and its Ready tests tell the driver when to step
 * again. RunSynchronously drives the same Step in its own loop, without engine frames.
 */
#include "engine/Routine.h"

#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"

namespace engine {

// ---- waits ----

bool Wait::ReadyInRoutinePhase() const {
  const auto& e = Engine::Get();
  switch (kind) {
    case Kind::None: return true;
    // The strict comparison keeps a routine from resuming in the frame where it began to wait.
    case Kind::NextFrame: return e.frameCount > frame;
    case Kind::Seconds: return e.frameCount > frame && e.time >= target;
    case Kind::SecondsRealtime: return e.frameCount > frame && e.clock.Now() >= target;
    case Kind::Until: return e.frameCount > frame && pred();
    case Kind::EndOfFrame: return false;
    // Has no frame test, so an operation that is already done can resume in the same frame.
    case Kind::Operation: return !op || op->isDone();
  }
  return true;
}

bool Wait::ReadyAtEndOfFrame() const { return kind == Kind::EndOfFrame && Engine::Get().frameCount >= frame; }

bool Wait::ReadySynchronously() const {
  switch (kind) {
    case Kind::Until: return pred();
    case Kind::Operation: return !op || op->isDone();
    // No frames pass during a synchronous run, so frame and time waits count as over at once.
    default: return true;
  }
}

namespace detail {
Wait MakeNextFrame() {
  Wait w;
  w.kind = Wait::Kind::NextFrame;
  w.frame = Engine::Get().frameCount;
  return w;
}
Wait MakeSeconds(double s) {
  // Starting from MakeNextFrame means that even a wait of 0 seconds lasts until a later frame.
  Wait w = MakeNextFrame();
  w.kind = Wait::Kind::Seconds;
  w.target = Engine::Get().time + s;
  return w;
}
Wait MakeSecondsRealtime(double s) {
  Wait w = MakeNextFrame();
  w.kind = Wait::Kind::SecondsRealtime;
  w.target = Engine::Get().clock.Now() + s;
  return w;
}
Wait MakeUntil(std::function<bool()> pred) {
  Wait w = MakeNextFrame();
  w.kind = Wait::Kind::Until;
  w.pred = std::move(pred);
  return w;
}
Wait MakeEndOfFrame() {
  auto& e = Engine::Get();
  Wait w;
  w.kind = Wait::Kind::EndOfFrame;
  auto p = e.phase();
  // In these phases the end of the current frame is still ahead. A wait made in Update of frame 10
  // targets 10; one made in a phase not listed targets 11.
  bool thisFrame = p == FramePhase::Physics || p == FramePhase::Input || p == FramePhase::Update || p == FramePhase::Routines ||
                   p == FramePhase::LateUpdate || p == FramePhase::Render;
  w.frame = thisFrame ? e.frameCount : e.frameCount + 1;
  return w;
}
Wait MakeOperation(std::shared_ptr<AsyncOperation> op) {
  Wait w;
  w.kind = Wait::Kind::Operation;
  w.op = std::move(op);
  return w;
}
void PostTaskWait(Wait wait, std::coroutine_handle<> h) { Engine::Get().AddTaskWait(std::move(wait), h); }
}  // namespace detail

// ---- routines ----

void Routine::promise_type::SetWait(Wait&& w) { state->wait = std::move(w); }

RoutineState::~RoutineState() { DestroyFrames(); }

void RoutineState::DestroyFrames() {
  // A child that was awaited but not yet pushed is owned here too, and would leak otherwise.
  if (pendingChild) {
    pendingChild.destroy();
    pendingChild = {};
  }
  // Destroys the innermost routine first, before the one awaiting it.
  for (auto i = stack.size(); i-- > 0;) stack[i].destroy();
  stack.clear();
}

void RoutineState::Stop() {
  if (stopped) return;
  stopped = true;
  // A coroutine must not be destroyed while it executes. When a routine stops itself, Step frees
  // the frames after resume returns.
  if (!running) DestroyFrames();
}

void RoutineState::Step() {
  if (Ended() || running) return;
  // Checked on each step, so a routine ends once its host is gone, destroyed or inactive.
  if (hosted) {
    auto h = host.lock();
    auto o = h ? h->gameObject() : nullptr;
    if (!h || !h->alive() || !o || !o->activeInHierarchy()) {
      Stop();
      return;
    }
  }
  running = true;
  wait = Wait{};
  while (!stack.empty() && !stopped) {
    auto h = stack.back();
    h.resume();
    if (stopped) break;
    if (h.done()) {
      // Copied out because destroying the frame also destroys the promise that holds it.
      auto error = h.promise().error;
      h.destroy();
      stack.pop_back();
      if (error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          Log::Error(std::string("routine failed: ") + e.what());
        } catch (...) {
          Log::Error("routine failed");
        }
        // The failure ends the whole stack; it isn't rethrown into the awaiting routine.
        stopped = true;
        break;
      }
      continue;  // the awaiting routine goes on in the same step
    }
    if (pendingChild) {
      auto child = pendingChild;
      pendingChild = {};
      // Must be set before the child first resumes, since SetWait writes through it.
      child.promise().state = this;
      stack.push_back(child);
      continue;  // the nested routine's first step runs now
    }
    break;  // waiting
  }
  running = false;
  if (stopped) {
    DestroyFrames();
  } else if (stack.empty()) {
    finished = true;
  }
}

Coroutine StartFreeRoutine(Routine routine) {
  if (!routine) return nullptr;
  auto state = std::make_shared<RoutineState>();
  auto h = routine.Release();
  h.promise().state = state.get();
  state->stack.push_back(h);
  Engine::Get().RegisterRoutine(state);
  state->Step();
  return state;
}

void StopRoutine(const Coroutine& routine) {
  if (routine) routine->Stop();
}

void RunSynchronously(Routine routine) {
  if (!routine) return;
  RoutineState state;
  auto h = routine.Release();
  h.promise().state = &state;
  state.stack.push_back(h);
  while (true) {
    state.Step();
    if (state.Ended()) return;
    while (!state.wait.ReadySynchronously()) {
      // Pending main-thread work and the operation's tick run here because the wait may depend on
      // them. The second test avoids a needless sleep when they have just satisfied it.
      MainThread::RunPending();
      if (state.wait.op && state.wait.op->tick) state.wait.op->tick();
      if (state.wait.ReadySynchronously()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

}  // namespace engine
