// co.varnokutils.viewerplugin.HeadsetOnOffReceiver.IsHeadsetPlugged(): whether a headset is
// plugged in. On the desktop the answer is a setting: the environment variable
// VIEWER_HEADSET ("1" or "true": plugged; default: no headset), which tests change through
// SetHeadsetPlugged.
#include <atomic>
#include <cstdlib>
#include <string>

#include "android/Plugins.h"
#include "engine/platform/Android.h"

namespace native::android {
namespace {

std::atomic<int> g_override{-1};

bool FromSetting() {
  const char* value = std::getenv("VIEWER_HEADSET");
  if (!value) return false;
  const std::string v = value;
  return v == "1" || v == "true" || v == "True";
}

}  // namespace

void SetHeadsetPlugged(int plugged) { g_override = plugged < 0 ? -1 : (plugged ? 1 : 0); }

void RegisterHeadsetOnOffReceiver() {
  engine::android::JavaBridge::RegisterStaticMethod(
      "co.varnokutils.viewerplugin.HeadsetOnOffReceiver", "IsHeadsetPlugged",
      [](const std::vector<engine::android::JavaValue>&) -> engine::android::JavaValue {
        const int o = g_override;
        return o < 0 ? FromSetting() : o == 1;
      });
}

}  // namespace native::android
