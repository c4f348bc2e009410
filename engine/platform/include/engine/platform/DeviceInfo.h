#pragma once
// What the app asks of the device. On the desktop each answer is a setting with a
// default; the runner and tests may change them. Main thread only.
#include <string>

namespace engine::platform {

enum class RuntimePlatform { Android, LinuxPlayer };

class DeviceInfo {
 public:
  // Default "Linux desktop".
  static const std::string& deviceModel();
  static void SetDeviceModel(std::string model);
  // The operating system's description; default: the kernel's name and release ("Linux 6.1.0").
  static const std::string& operatingSystem();
  static void SetOperatingSystem(std::string description);
  // The app's version text as the platform reports it; empty until the app sets it.
  static const std::string& appVersion();
  static void SetAppVersion(std::string version);
  // The platform's unique device id; "n/a" when the platform has none (the default here).
  static const std::string& deviceUniqueIdentifier();
  static void SetDeviceUniqueIdentifier(std::string id);
  // Largest texture side in pixels; 8192 until the renderer answers for itself.
  static int maxTextureSize();
  static void SetMaxTextureSize(int pixels);
  // Physical memory in MiB (from the system unless set; 0 clears the setting).
  static int systemMemorySize();
  static void SetSystemMemorySize(int megabytes);
  // The application's bundle identifier; empty until the app sets it.
  static const std::string& bundleIdentifier();
  static void SetBundleIdentifier(std::string id);
  // The desktop stands in for the phone, so it reports Android unless told otherwise.
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);

  // Back to the defaults (tests).
  static void Reset();
};

// The engine's own usage analytics: a switch the app turns on only with the user's consent.
class EngineAnalytics {
 public:
  static bool enabled();
  static void SetEnabled(bool on);
};

}  // namespace engine::platform
