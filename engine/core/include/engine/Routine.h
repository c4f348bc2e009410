#pragma once
// Resumable per-frame routines (C++20 coroutines).
//
//   engine::Routine Blink(...) { while (true) { ...; co_await engine::WaitSeconds{0.5}; } }
//   auto handle = component->StartCoroutine(Blink(...));
//
// A Routine does nothing until started; its first step then runs inside the start call.
// Awaiting another Routine runs it as a nested routine to its end (its first step at once)
// and continues in the same step when it ends. A routine lives as long as its host
// component's object is active and alive; stopping it (by handle, by StopAllCoroutines,
// or through the host's death) destroys its frames silently. An exception escaping a
// routine is logged and ends it. RunSynchronously steps a routine to its end in one call.
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include "engine/Wait.h"

namespace engine {

class Component;
struct RoutineState;
using Coroutine = std::shared_ptr<RoutineState>;

class Routine {
 public:
  struct promise_type {
    static constexpr bool kIsRoutine = true;
    RoutineState* state = nullptr;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    void SetWait(Wait&& w);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  explicit operator bool() const { return static_cast<bool>(h_); }
  Handle Release() {
    auto h = h_;
    h_ = {};
    return h;
  }

  // Nested routine: runs to its end before the awaiting routine goes on.
  bool await_ready() const noexcept { return !h_; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

struct RoutineState {
  std::weak_ptr<Component> host;
  bool hosted = false;        // started on a component (not free-standing)
  std::vector<Routine::Handle> stack;  // innermost last
  Routine::Handle pendingChild;
  Wait wait;
  bool running = false;
  bool stopped = false;
  bool finished = false;

  ~RoutineState();
  // Resumes the innermost routine; returns when it waits again or everything ended.
  void Step();
  void Stop();
  bool Ended() const { return stopped || finished; }
  void DestroyFrames();
};

template <class P>
void Routine::await_suspend(std::coroutine_handle<P> parent) {
  static_assert(requires { P::kIsRoutine; }, "a Routine can only be awaited inside a Routine");
  parent.promise().state->pendingChild = Release();
}

// Starts a routine with no host component (it ends only by itself or by StopRoutine).
Coroutine StartFreeRoutine(Routine routine);
void StopRoutine(const Coroutine& routine);
// Steps `routine` to its end now: frame and time waits pass at once, waits on
// operations and predicates are re-tested (running the main-thread queue between tries).
void RunSynchronously(Routine routine);

}  // namespace engine
