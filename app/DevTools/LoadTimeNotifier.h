#pragma once
// Pano loading-time toasts: from a pano's selection to it being ready to view, posted as
// "Pano loading time: " + seconds. Enabling needs the viewer scene's content manager (its
// selection events); without one, and when already in that state, both calls do nothing.
#include <memory>
#include <string>

#include "engine/Delegate.h"

namespace Varnok::Pano {
class PanoramicContent;
}

namespace Varnok {

class LoadTimeNotifier {
 public:
  static void EnableNotifications();
  static void DisableNotifications();
  static bool Enabled() { return _enabledNotifications; }
  // The toast text for an elapsed time.
  static std::string Message(float seconds);
  static void Reset();

 private:
  static void OnPanoSelected(const std::shared_ptr<Pano::PanoramicContent>&);
  static void OnReadyToView(const std::shared_ptr<Pano::PanoramicContent>&);
  static inline double _startTime = 0;
  static inline bool _enabledNotifications = false;
  static inline engine::CallbackKey _selectedKey, _readyKey;
};

}  // namespace Varnok
