#pragma once
// The connectivity probe loop. Start() begins it (the caller does not wait) and Stop()
// cancels it; the probe itself arrives with the developer tools, so the loop only keeps
// its running state for now.
namespace Varnok {

class NetworkConnectionTester {
 public:
  static void Start();
  static void Stop();
  static bool IsRunning() { return _running; }

 private:
  static inline bool _running = false;
};

}  // namespace Varnok
