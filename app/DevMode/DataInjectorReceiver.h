#pragma once
// The developer rotation-injection listener. It never starts in this build, so stopping
// it only marks it not started.
namespace Varnok {

class DataInjectorReceiver {
 public:
  static void StopListener() { _started = false; }
  static bool Started() { return _started; }

 private:
  static inline bool _started = false;
};

}  // namespace Varnok
