#pragma once
// Awaiting HTTP requests from routines and tasks, and polling the shared client from the
// frame loop. Header-only on purpose: engine_net itself knows nothing of the frame loop,
// so a target that uses this links engine_core beside engine_net.
//
//   auto request = engine::http::WebRequest::Get(url);
//   request->Send();
//   co_await engine::http::WaitForDone(request);   // settled: success or one of the errors
//
// The wait is tested once per frame in the routine phase, after the input phase's poll, so
// a request settles in the frame whose poll finished it. Awaiting installs the frame
// polling again (Engine::Reset drops hooks), keeping the network wait set before.
#include <chrono>
#include <memory>

#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/Wait.h"
#include "engine/WebRequest.h"

namespace engine::http {

namespace detail {
struct FramePollingState {
  int hook = 0;
  std::chrono::milliseconds networkWait{0};
};
inline FramePollingState& FramePolling() {
  static FramePollingState s;
  return s;
}
}  // namespace detail

// Polls the client once per frame in the input phase. With `networkWait` > 0 a frame
// that has requests in flight waits up to that long for them to settle (the runner's
// fixed-delta mode uses one frame's duration, so that loopback requests take frames of
// app time as on a device rather than racing the unthrottled loop). Replaces the hook
// installed before.
inline void InstallFramePolling(std::chrono::milliseconds networkWait = std::chrono::milliseconds(0)) {
  auto& s = detail::FramePolling();
  auto& engine = Engine::Get();
  if (s.hook) engine.RemoveHook(s.hook);
  s.networkWait = networkWait;
  s.hook = engine.AddHook(HookPhase::Input, [] {
    auto& st = detail::FramePolling();
    auto& client = Client::Instance();
    if (st.networkWait.count() > 0 && client.ActiveCount() > 0)
      client.PollUntil([&client] { return client.ActiveCount() == 0; }, st.networkWait);
    else
      client.Poll();
  });
}

struct RequestDoneAwaiter {
  std::shared_ptr<WebRequest> request;
  bool await_ready() const { return !request || request->IsDone(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    InstallFramePolling(detail::FramePolling().networkWait);
    auto r = request;
    engine::detail::Suspend(engine::detail::MakeUntil([r] { return r->IsDone(); }), h);
  }
  void await_resume() const noexcept {}
};

// Resumes once the request is done (at once when it already is). The request must have
// been sent.
inline RequestDoneAwaiter WaitForDone(std::shared_ptr<WebRequest> request) { return {std::move(request)}; }

}  // namespace engine::http
