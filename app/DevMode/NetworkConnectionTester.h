#pragma once
// The connectivity probe: every TestInterval it GETs TestUrl and grades the answer. A 204
// within MaxOkStatusTime is Ok; no answer by then is Warning (and rules Ok out for that
// probe), none by MaxWarningStatusTime is NoConnection and the probe is given up; a
// transport failure or an error status is NoConnection; another status in time is
// Undefined. Start() begins the loop unless it runs, Stop() makes it end at its next check.
// Runs on the main thread, stepped by an engine frame hook while the loop lives.
#include <functional>
#include <memory>
#include <string>

#include "engine/Delegate.h"

namespace engine::http {
class WebRequest;
}

namespace Varnok {

enum class ConnectionStatus { Ok = 0, Warning = 1, NoConnection = 2, Undefined = 42 };

class NetworkConnectionTester {
 public:
  static inline engine::Delegate<void(ConnectionStatus)> E_StatusChanged;

  // Any endpoint that answers every GET with 204 and no body; the desktop runner points it
  // at the local portal.
  static inline std::string TestUrl = "https://connectivitycheck.gstatic.com/generate_204";
  static constexpr double MaxOkStatusTime = 2.0;
  static constexpr double MaxWarningStatusTime = 10.0;
  static constexpr int TestInterval = 5000;   // ms between probes
  static constexpr int CheckInterval = 200;   // ms between looks at a probe in flight

  static void Start();
  static void Stop();
  static bool IsRunning();

  static ConnectionStatus CurrentStatus() { return _currentStatus; }
  // Raises E_StatusChanged only when the value changes.
  static void SetCurrentStatus(ConnectionStatus status);

  // Seconds on a monotonic clock; unscaled real time unless a test puts its own.
  static void SetClock(std::function<double()> clock);

  // Stops the loop at once and restores the defaults; for test fixtures.
  static void Reset();

 private:
  struct Loop;
  static void Tick();
  static double Now();

  static inline ConnectionStatus _currentStatus = ConnectionStatus::Ok;
  static inline std::shared_ptr<Loop> _loop;  // present while a loop runs (its cancellation source)
  static inline std::function<double()> _clock;
};

}  // namespace Varnok
