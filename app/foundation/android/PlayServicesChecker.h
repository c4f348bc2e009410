#pragma once
// Whether the phone's Google Play services are available: the first read asks the platform
// (GoogleApiAvailability through the Java bridge) and later reads give that answer. A call
// that fails counts as no services, logged once. Main thread.
namespace Varnok {

struct PlayServicesChecker {
  static bool ArePlayServicesAvailable();
  static void Reset() { _checked = _available = false; }

 private:
  static void DoCheck();
  static inline bool _checked = false, _available = false;
};

}  // namespace Varnok
