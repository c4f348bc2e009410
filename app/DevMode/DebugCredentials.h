#pragma once
// The developer gateway override: when Exists, AppSettings::Gateway answers from it
// instead of the shipped settings (once ConnectSettings has lent it to the settings). The developer panel fills it in; nothing in the start-up
// path does, so it is absent unless set. The three server addresses are deployment
// settings of the development, acceptance and tunnel gateways (the desktop build points
// them at local portals).
#include <optional>
#include <string>

#include "foundation/Settings/AppSettings.h"
#include "foundation/Settings/SettingsManager.h"

namespace Varnok {

struct DebugCredentials {
  static inline bool Exists = false;
  static inline std::string GatewayUrl;
  static inline std::string GatewayKey;
  static inline std::string GatewayAppId;
  static inline bool UseAcc = false;
  static inline bool UseTunnel = false;

  static inline std::string DevServerUrl = "http://127.0.0.1:8765";
  static inline std::string AccServerUrl = "http://127.0.0.1:8766";
  static inline std::string TunnelServerUrl = "http://127.0.0.1:8767";

  // The override as the settings read it: none unless Exists; the address falls back to the
  // tunnel, acceptance or development server.
  static std::optional<AppSettings::GatewayOverride> Override() {
    if (!Exists) return std::nullopt;
    std::string url = !GatewayUrl.empty() ? GatewayUrl
                      : UseTunnel         ? TunnelServerUrl
                      : UseAcc            ? AccServerUrl
                                          : DevServerUrl;
    return AppSettings::GatewayOverride{url, GatewayKey, GatewayAppId};
  }

  // Lends the override to the app settings (the app does this at start; the load-time
  // notices the settings manager starts with an override come from the developer tools).
  static void ConnectSettings() { AppSettings::SetGatewayOverrideSource(&Override); }

  // No override; the server addresses keep their deployment values.
  static void Reset() {
    Exists = false;
    GatewayUrl.clear();
    GatewayKey.clear();
    GatewayAppId.clear();
    UseAcc = false;
    UseTunnel = false;
  }
};

}  // namespace Varnok
