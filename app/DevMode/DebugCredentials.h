#pragma once
// The developer gateway override: when Exists, AppSettings::Gateway answers from it
// instead of the shipped settings. The developer panel fills it in; nothing in the start-up
// path does, so it is absent unless set. The three server addresses are deployment
// settings of the development, acceptance and tunnel gateways (the desktop build points
// them at local portals).
#include <string>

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
};

}  // namespace Varnok
