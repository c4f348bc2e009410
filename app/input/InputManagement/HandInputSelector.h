#pragma once
// Which hand the headset editions' pointer hangs on, and whether tracked hands (not
// controllers) drive it. Statics, read by the avatar pointer; main thread only.
namespace Varnok::InputManagement {

class HandInputSelector {
 public:
  // The dominant hand is the right one.
  static inline bool rightHand = true;
  // Hands, not controllers, drive the pointer.
  static inline bool UseHands = false;

  static void ResetStatics() {
    rightHand = true;
    UseHands = false;
  }
};

}  // namespace Varnok::InputManagement
