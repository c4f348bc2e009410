#pragma once
// Whether the phone's play services are available. The desktop stands for a phone that has
// them; a test may say otherwise. Main thread.
namespace Varnok {

struct PlayServicesChecker {
  static inline bool ArePlayServicesAvailable = true;
  static void Reset() { ArePlayServicesAvailable = true; }
};

}  // namespace Varnok
