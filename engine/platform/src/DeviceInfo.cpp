/*
 * Answers questions about the device from one process-wide state that starts with desktop values
 * and can be overridden by setters. The reported platform is Android from the start, although the
 * code runs on Linux. Memory size is the exception to stored values: it is measured on each call
 * unless overridden. The engine's analytics switch lives in the same state.
 */
#include "engine/platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace engine::platform {
namespace {
// Gives the kernel name and release, or just "Linux" if uname fails.
std::string KernelDescription() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}
struct State {
  std::string os = KernelDescription();
  std::string appVersion;
  std::string model = "Linux desktop";
  std::string uniqueId = "n/a";
  int maxTexture = 8192;
  int memoryOverride = 0;
  std::string bundle;
  RuntimePlatform platform = RuntimePlatform::Android;
  bool analytics = false;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

const std::string& DeviceInfo::deviceModel() { return S().model; }
void DeviceInfo::SetDeviceModel(std::string m) { S().model = std::move(m); }
const std::string& DeviceInfo::operatingSystem() { return S().os; }
void DeviceInfo::SetOperatingSystem(std::string d) { S().os = std::move(d); }
const std::string& DeviceInfo::appVersion() { return S().appVersion; }
void DeviceInfo::SetAppVersion(std::string v) { S().appVersion = std::move(v); }
const std::string& DeviceInfo::deviceUniqueIdentifier() { return S().uniqueId; }
void DeviceInfo::SetDeviceUniqueIdentifier(std::string id) { S().uniqueId = std::move(id); }
int DeviceInfo::maxTextureSize() { return S().maxTexture; }
void DeviceInfo::SetMaxTextureSize(int px) { S().maxTexture = px; }
// Result in MB, or 0 if the system does not tell. An override of 0 or less means to measure.
int DeviceInfo::systemMemorySize() {
  if (S().memoryOverride > 0) return S().memoryOverride;
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  // Widened before multiplying so that the byte count fits: 4194304 pages of 4096 bytes are
  // 17179869184 bytes, which gives 16384.
  return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}
void DeviceInfo::SetSystemMemorySize(int mb) { S().memoryOverride = mb; }
const std::string& DeviceInfo::bundleIdentifier() { return S().bundle; }
void DeviceInfo::SetBundleIdentifier(std::string id) { S().bundle = std::move(id); }
RuntimePlatform DeviceInfo::platform() { return S().platform; }
void DeviceInfo::SetPlatform(RuntimePlatform p) { S().platform = p; }
void DeviceInfo::Reset() {
  // The analytics switch is not device info, so it is carried across the replacement of the state.
  bool analytics = S().analytics;
  S() = State{};
  S().analytics = analytics;
}

bool EngineAnalytics::enabled() { return S().analytics; }
void EngineAnalytics::SetEnabled(bool on) { S().analytics = on; }

}  // namespace engine::platform
