#pragma once
// Whether the headset is worn and moving. Every analytics record carries the negation as
// its idle flag. Nothing watches the head pose on the desktop yet, so the headset counts
// as active. Main thread.
namespace Varnok {

class HeadsetIdleStateWatcher {
 public:
  static inline bool IsHeadsetActive = true;
  static void Reset() { IsHeadsetActive = true; }
};

}  // namespace Varnok
