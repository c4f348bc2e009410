#pragma once
// Pano loading-time toasts. Enabling needs the viewer's content manager, which does not
// exist yet in this build, so EnableNotifications leaves them off (a later call can still
// enable them once it exists).
namespace Varnok {

class LoadTimeNotifier {
 public:
  static void EnableNotifications() {}
  static bool Enabled() { return false; }
};

}  // namespace Varnok
