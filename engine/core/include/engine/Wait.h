#pragma once
// What a suspended routine or task waits for. The awaitables below work in both
// engine::Routine (per-frame routines on a component) and engine::Task (main-thread
// asynchronous methods):
//   co_await NextFrame{};              resumes in the next frame's routine phase
//   co_await WaitSeconds{s};           scaled game time; at least one frame
//   co_await WaitSecondsRealtime{s};   unscaled real time; at least one frame
//   co_await WaitUntil{pred};          pred tested now, then once per frame
//   co_await WaitWhile{pred};
//   co_await EndOfFrame{};             this frame's end-of-frame phase (next frame's when
//                                      already in it)
//   co_await op;                       a std::shared_ptr<AsyncOperation> that is done
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/AsyncOperation.h"

namespace engine {

struct Wait {
  enum class Kind { None, NextFrame, Seconds, SecondsRealtime, Until, EndOfFrame, Operation };
  Kind kind = Kind::None;
  double target = 0;          // time for Seconds kinds
  long long frame = 0;        // frame at suspension (or the end-of-frame frame)
  std::function<bool()> pred; // Until (While is stored inverted)
  std::shared_ptr<AsyncOperation> op;

  // Ready in the routine phase of the current frame?
  bool ReadyInRoutinePhase() const;
  // Ready in the end-of-frame phase of the current frame?
  bool ReadyAtEndOfFrame() const;
  // Ready when run to completion synchronously (frame waits pass at once).
  bool ReadySynchronously() const;
};

namespace detail {
Wait MakeNextFrame();
Wait MakeSeconds(double s);
Wait MakeSecondsRealtime(double s);
Wait MakeUntil(std::function<bool()> pred);
Wait MakeEndOfFrame();
Wait MakeOperation(std::shared_ptr<AsyncOperation> op);
void PostTaskWait(Wait wait, std::coroutine_handle<> h);

template <class P>
void Suspend(Wait&& wait, std::coroutine_handle<P> h) {
  if constexpr (requires { P::kIsRoutine; }) {
    h.promise().SetWait(std::move(wait));
  } else {
    PostTaskWait(std::move(wait), h);
  }
}
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { detail::Suspend(detail::MakeNextFrame(), h); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { detail::Suspend(detail::MakeEndOfFrame(), h); }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { detail::Suspend(detail::MakeSeconds(seconds), h); }
  void await_resume() const noexcept {}
};

struct WaitSecondsRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { detail::Suspend(detail::MakeSecondsRealtime(seconds), h); }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { detail::Suspend(detail::MakeUntil(pred), h); }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> pred;
  bool await_ready() const { return !pred(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto p = pred;
    detail::Suspend(detail::MakeUntil([p] { return !p(); }), h);
  }
  void await_resume() const noexcept {}
};

struct OperationAwaiter {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const { return !op || op->isDone(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) { detail::Suspend(detail::MakeOperation(op), h); }
  void await_resume() const noexcept {}
};
inline OperationAwaiter operator co_await(const std::shared_ptr<AsyncOperation>& op) { return {op}; }

}  // namespace engine
