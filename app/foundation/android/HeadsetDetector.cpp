/*
 * Runs an endless polling routine that feeds the Java answer into SetHeadsetState, which filters
 * out repeats. The routine starts with the singleton's initialization and ends itself once the
 * component is gone. Detect turns exceptions into false, so a failing call doesn't stop the
 * polling.
 */
#include "foundation/android/HeadsetDetector.h"

#include "engine/Log.h"
#include "engine/Wait.h"
#include "engine/platform/Android.h"
#include "foundation/Extensions/ActionExtentions.h"

namespace Varnok {

bool DetectHeadset::Detect() {
  try {
    engine::android::AndroidJavaClass java("co.varnokutils.viewerplugin.HeadsetOnOffReceiver");
    return java.CallStatic<bool>("IsHeadsetPlugged");
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Headset detection failed: ") + e.what());
    return false;
  }
}

void HeadsetDetector::InitializeInstance() {
  m_detectionCoroutine = StartCoroutine(Poll(std::static_pointer_cast<HeadsetDetector>(shared_from_this())));
}

// Static with a weak pointer, so that the suspended routine doesn't keep its component alive.
engine::Routine HeadsetDetector::Poll(std::weak_ptr<HeadsetDetector> self) {
  while (true) {
    auto me = self.lock();
    if (!engine::IsAlive(me)) co_return;
    const float interval = me->m_detectionInterval;
    // The strong reference is dropped before the wait; the interval was copied for that reason and
    // is read anew each round.
    me.reset();
    co_await engine::WaitSeconds{interval};
    me = self.lock();
    if (!engine::IsAlive(me)) co_return;
    me->SetHeadsetState(DetectHeadset::Detect());
  }
}

void HeadsetDetector::SetHeadsetState(bool isPlugged) {
  if (isPlugged == m_isHeadsetPlugged) return;
  // Stored before the event, so a handler reading IsHeadsetPlugged sees the new state.
  m_isHeadsetPlugged = isPlugged;
  ActionExtentions::InvokeIfNotNull(isPlugged ? E_HeadsetPlugged : E_HeadsetUnplugged);
}

}  // namespace Varnok
