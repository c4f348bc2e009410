#pragma once
// Main-thread asynchronous methods.
//
//   engine::Task<int> Load(engine::CancellationToken token) {
//     co_await engine::Delay(100, token);   // real time; throws OperationCanceled
//     co_await engine::NextFrame{};
//     co_return 42;
//   }
//
// A Task starts at once (its first step runs in the call) and always resumes on the main
// thread, in the routine phase of a frame (EndOfFrame: the end-of-frame phase). Awaiting a
// Task gives its result or rethrows its error. A Task that is dropped, or handed to
// Spawn, runs on by itself; an error escaping it is logged (a cancellation silently), unless
// it was already rethrown to a caller of Result or co_await.
#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/Wait.h"

namespace engine {

class OperationCanceled : public std::runtime_error {
 public:
  OperationCanceled() : std::runtime_error("The operation was canceled.") {}
};

class TimeoutError : public std::runtime_error {
 public:
  TimeoutError() : std::runtime_error("The operation has timed out.") {}
};

class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancellationRequested() const;
  void ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceled();
  }
  static const CancellationToken& None() {
    static const CancellationToken none;
    return none;
  }

 private:
  friend class CancellationTokenSource;
  struct State {
    std::atomic<bool> cancelled{false};
    std::atomic<long long> deadlineMs{-1};  // steady clock, -1: none
  };
  explicit CancellationToken(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource() : state_(std::make_shared<CancellationToken::State>()) {}
  CancellationToken Token() const { return CancellationToken(state_); }
  void Cancel() { state_->cancelled = true; }
  void CancelAfter(int milliseconds);
  bool IsCancellationRequested() const { return Token().IsCancellationRequested(); }

 private:
  std::shared_ptr<CancellationToken::State> state_;
};

namespace detail {
void ReportDetachedTaskError(std::exception_ptr e);

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool errorSeen = false;  // rethrown to a caller, who handles it: not reported again
  bool detached = false;
  bool done = false;
  std::suspend_never initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto& p = h.promise();
      p.done = true;
      if (p.continuation) return p.continuation;
      if (p.detached) {
        if (p.error) ReportDetachedTaskError(p.error);
        h.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
};
}  // namespace detail

template <class T = void>
class Task;

template <class T>
struct TaskPromise : detail::TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};

template <>
struct TaskPromise<void> : detail::TaskPromiseBase {
  Task<void> get_return_object();
  void return_void() {}
};

template <class T>
class Task {
 public:
  using promise_type = TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;
  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Drop();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() { Drop(); }

  bool IsCompleted() const { return h_ && h_.promise().done; }
  bool IsFaulted() const { return IsCompleted() && h_.promise().error; }
  // The result of a completed task (rethrows its error).
  decltype(auto) Result() const {
    auto& p = h_.promise();
    if (p.error) {
      p.errorSeen = true;
      std::rethrow_exception(p.error);
    }
    if constexpr (!std::is_void_v<T>) return *p.value;
  }

  bool await_ready() const noexcept { return !h_ || h_.promise().done; }
  void await_suspend(std::coroutine_handle<> awaiting) { h_.promise().continuation = awaiting; }
  decltype(auto) await_resume() { return Result(); }

  // Lets the task run on without an owner.
  void Detach() {
    if (!h_) return;
    if (h_.promise().done) {
      auto e = h_.promise().error;
      const bool seen = h_.promise().errorSeen;
      h_.destroy();
      if (e && !seen) detail::ReportDetachedTaskError(e);
    } else {
      h_.promise().detached = true;
    }
    h_ = {};
  }

 private:
  void Drop() { Detach(); }
  Handle h_;
};

template <class T>
Task<T> TaskPromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

template <class T>
void Spawn(Task<T>&& task) {
  task.Detach();
}

// Real-time delay; ends early with OperationCanceled when the token is cancelled.
// Trivially destructible on purpose: g++ 12 may destroy a co_await operand twice when
// await_resume throws. The token must outlive the await (a parameter or local does).
struct Delay {
  Delay(int ms, const CancellationToken& token = CancellationToken::None()) : milliseconds(ms), token_(&token) {}
  int milliseconds;
  bool await_ready() const { return milliseconds <= 0 && !token_->IsCancellationRequested(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    CancellationToken tok = *token_;
    double target = RealtimeNow() + milliseconds / 1000.0;
    detail::Suspend(detail::MakeUntil([tok, target] { return tok.IsCancellationRequested() || RealtimeNow() >= target; }), h);
  }
  void await_resume() const { token_->ThrowIfCancellationRequested(); }
  static double RealtimeNow();

 private:
  const CancellationToken* token_;
};

}  // namespace engine
