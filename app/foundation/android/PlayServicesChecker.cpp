/*
 * Asks Google Play services for its availability once and caches the answer in static flags.
 * DoCheck runs on the first read, and Reset makes the next read ask again.
 */
#include "foundation/android/PlayServicesChecker.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/platform/Android.h"

namespace Varnok {

bool PlayServicesChecker::ArePlayServicesAvailable() {
  if (!_checked) DoCheck();
  return _available;
}

void PlayServicesChecker::DoCheck() {
  // Both flags are set before the Java calls, so an exception leaves a cached "not available" and
  // later reads don't retry.
  _checked = true;
  _available = false;
  try {
    using engine::android::AndroidJavaClass;
    using engine::android::JavaObject;
    AndroidJavaClass api(engine::android::kGoogleApiAvailabilityClass);
    const auto instance = api.CallStatic<JavaObject>("getInstance");
    const auto activity = AndroidJavaClass(engine::android::kPlayerClass).GetStatic<JavaObject>("currentActivity");
    // The API answers with a status code, where 0 means success.
    _available = api.CallStatic<int32_t>("isGooglePlayServicesAvailable", instance, activity) == 0;
  } catch (const std::exception& e) {
    // Rather than the reader (an analytics event) failing with it.
    engine::Log::Warning(std::string("play services check failed: ") + e.what());
  }
}

}  // namespace Varnok
