#pragma once
// The device's photo-library picker. On the desktop a picture arrives by being dropped on
// the window (SDL's drop event) or through the script verb "pick FILE"; Open() shows that
// the app is waiting for one, Cancel() ends the wait without a picture. Pictures that
// arrive while the picker is closed are delivered too (a drop is a pick on the desktop).
// Listeners get the path as given. Main thread only.
#include <functional>
#include <string>

#include "engine/Delegate.h"

namespace engine::platform {

class PhotoPicker {
 public:
  static inline Delegate<void(const std::string&)> ImageSelected;
  static inline Delegate<void()> Cancelled;

  static void Open();
  static bool IsOpen();
  // A picture chosen (dropped, scripted, or a test).
  static void Deliver(const std::string& path);
  static void Cancel();
  static void Reset();
};

}  // namespace engine::platform
