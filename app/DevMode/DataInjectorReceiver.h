#pragma once
// The developer rotation-injection listener (127.0.0.1:20773, see RotationInjectionServer).
// It exists only in a developer build (VIEWER_DEVELOPER_BUILD); elsewhere StartListener
// opens nothing. TargetRotation is the last injected rotation, (0, 0, 0) until one comes;
// the frame count it waits on is the engine's, published from the main thread each frame.
#include <cstdint>
#include <memory>

#include "DevMode/RotationInjectionServer.h"

namespace Varnok {

class DataInjectorReceiver {
 public:
  static constexpr uint16_t _port = 20773;
  static constexpr const char* _localAddr = "127.0.0.1";
#ifdef VIEWER_DEVELOPER_BUILD
  static constexpr bool Available = true;
#else
  static constexpr bool Available = false;
#endif

  static bool IsStarted() { return _server != nullptr; }
  static RotationInjectionServer::Rotation TargetRotation();

  // Starts listening unless started (port 0 in tests: any free port). False when not
  // started (not a developer build, or the port is taken).
  static bool StartListener(uint16_t port = _port);
  static void StopListener();
  // The port listened on, 0 when stopped.
  static uint16_t Port();

  static void Reset() { StopListener(); }

 private:
  static inline std::unique_ptr<RotationInjectionServer> _server;
  static inline int _frameHook = 0;
};

}  // namespace Varnok
