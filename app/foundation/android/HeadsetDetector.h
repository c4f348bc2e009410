#pragma once
// Whether a headset is plugged in, for the voice chat of shared sessions. Polls the maker's
// Java class every 0.7 s (the first poll 0.7 s after the start) and follows its answer:
// E_HeadsetPlugged and E_HeadsetUnplugged are raised when the answer changes. A failed
// call counts as no headset. Main thread only.
#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

struct DetectHeadset {
  static bool Detect();
};

class HeadsetDetector : public MonoSingleton<HeadsetDetector> {
 public:
  engine::Delegate<void()> E_HeadsetPlugged;
  engine::Delegate<void()> E_HeadsetUnplugged;
  float m_detectionInterval = 0.7f;

  bool IsHeadsetPlugged() const { return m_isHeadsetPlugged; }
  void SetHeadsetState(bool isPlugged);

 protected:
  void InitializeInstance() override;

 private:
  static engine::Routine Poll(std::weak_ptr<HeadsetDetector> self);
  bool m_isHeadsetPlugged = false;
  engine::Coroutine m_detectionCoroutine;
};

}  // namespace Varnok
