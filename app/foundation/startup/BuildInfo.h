#pragma once
// The build's identity, sent to the portal and analytics and shown in the version label.
#include <cstdint>

namespace Varnok {

struct BuildInfo {
  static constexpr const char* Version = "3.3.302";
  static constexpr int32_t VersionMajor = 3;
  static constexpr int32_t VersionMinor = 3;
  static constexpr int32_t VersionBuildNumber = 302;
  static constexpr const char* PlatformPostfix = "CBD";
  static constexpr const char* OperatingSystem = "ANDROID";
  static constexpr int32_t VersionCode = VersionMajor * 1000000 + VersionMinor * 1000 + VersionBuildNumber;
  static constexpr const char* BundleIdentifier = "co.varnok.Lumora.CBD";
};

}  // namespace Varnok
