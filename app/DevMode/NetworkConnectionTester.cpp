#include "DevMode/NetworkConnectionTester.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"

namespace Varnok {

struct NetworkConnectionTester::Loop {
  enum class Phase { Pausing, InFlight };
  Phase phase = Phase::Pausing;
  bool cancelled = false;
  int hook = 0;
  double wakeAt = 0;     // Pausing: next probe; InFlight: next look at the request
  double startedAt = 0;  // of the probe in flight
  bool okPossible = true;
  std::shared_ptr<engine::http::WebRequest> request;
};

double NetworkConnectionTester::Now() { return _clock ? _clock() : engine::Time::realtimeSinceStartup(); }

void NetworkConnectionTester::SetClock(std::function<double()> clock) { _clock = std::move(clock); }

bool NetworkConnectionTester::IsRunning() { return _loop != nullptr; }

void NetworkConnectionTester::SetCurrentStatus(ConnectionStatus status) {
  if (status == _currentStatus) return;
  _currentStatus = status;
  E_StatusChanged(status);
}

void NetworkConnectionTester::Start() {
  if (_loop) return;  // running, or cancelled but not yet noticed
  _loop = std::make_shared<Loop>();
  _loop->wakeAt = Now();  // the first probe goes out at once
  _loop->hook = engine::Engine::Get().AddHook(engine::HookPhase::Input, [] { Tick(); });
  Tick();
}

void NetworkConnectionTester::Stop() {
  if (_loop) _loop->cancelled = true;
}

void NetworkConnectionTester::Tick() {
  auto loop = _loop;
  if (!loop) return;
  if (loop->cancelled) {
    engine::Engine::Get().RemoveHook(loop->hook);
    if (loop->request && !loop->request->IsDone()) loop->request->Abort();
    _loop.reset();
    return;
  }
  const double now = Now();
  if (now < loop->wakeAt) return;
  try {
    if (loop->phase == Loop::Phase::Pausing) {
      loop->startedAt = now;
      loop->okPossible = true;
      loop->request = engine::http::WebRequest::Get(TestUrl);
      loop->request->SetDownloadHandler(nullptr);  // the body is not looked at
      loop->request->Send();
      loop->phase = Loop::Phase::InFlight;
      loop->wakeAt = now;
    }
    auto& request = *loop->request;
    bool givenUp = false;
    if (!request.IsDone()) {
      const double elapsed = now - loop->startedAt;
      if (elapsed > MaxWarningStatusTime) {
        SetCurrentStatus(ConnectionStatus::NoConnection);
        loop->okPossible = false;
        givenUp = true;
      } else {
        if (elapsed > MaxOkStatusTime) {
          SetCurrentStatus(ConnectionStatus::Warning);
          loop->okPossible = false;
        }
        loop->wakeAt = now + CheckInterval / 1000.0;
        return;
      }
    }
    if (!givenUp) {
      const auto result = request.GetResult();
      if (result == engine::http::Result::ConnectionError || result == engine::http::Result::ProtocolError) {
        SetCurrentStatus(ConnectionStatus::NoConnection);
        loop->okPossible = false;
      }
      if (loop->okPossible) SetCurrentStatus(request.ResponseCode() == 204 ? ConnectionStatus::Ok : ConnectionStatus::Undefined);
    } else {
      request.Abort();  // abandoned, never reused
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("connectivity probe: ") + e.what());
  }
  loop->request.reset();
  loop->phase = Loop::Phase::Pausing;
  loop->wakeAt = now + TestInterval / 1000.0;
}

void NetworkConnectionTester::Reset() {
  if (_loop) {
    engine::Engine::Get().RemoveHook(_loop->hook);
    if (_loop->request && !_loop->request->IsDone()) _loop->request->Abort();
    _loop.reset();
  }
  _currentStatus = ConnectionStatus::Ok;
  _clock = nullptr;
  E_StatusChanged.Clear();
  TestUrl = "https://connectivitycheck.gstatic.com/generate_204";
}

}  // namespace Varnok
