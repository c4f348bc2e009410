/*
 * Implements deadline-based cancellation and the final handling of exceptions from detached tasks.
 * No timer runs: CancelAfter only stores a steady-clock time, which takes effect when a token is
 * polled.
 */
#include "engine/Task.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {
long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

bool CancellationToken::IsCancellationRequested() const {
  if (!state_) return false;
  if (state_->cancelled) return true;
  long long d = state_->deadlineMs;
  // A negative deadline means none. With 500 ms set at 10000, the first poll at 10500 or later
  // sets the flag, and later polls skip the clock.
  if (d >= 0 && SteadyMs() >= d) {
    state_->cancelled = true;
    return true;
  }
  return false;
}

void CancellationTokenSource::CancelAfter(int ms) { state_->deadlineMs = SteadyMs() + ms; }

double Delay::RealtimeNow() { return Engine::Get().clock.Now(); }

namespace detail {
void ReportDetachedTaskError(std::exception_ptr e) {
  // Rethrowing lets the handlers sort by type; a cancellation is dropped without a log line.
  try {
    std::rethrow_exception(e);
  } catch (const OperationCanceled&) {
  } catch (const std::exception& ex) {
    Log::Error(std::string("unhandled error in an asynchronous method: ") + ex.what());
  } catch (...) {
    Log::Error("unhandled error in an asynchronous method");
  }
}
}  // namespace detail

}  // namespace engine
