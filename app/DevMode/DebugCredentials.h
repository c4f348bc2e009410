#pragma once
// The developer gateway override: when Exists, AppSettings::Gateway answers from it
// instead of the shipped settings (once ConnectSettings has lent it to the settings).
//
// The override file is "gateway.txt" in the app's private data folder: line 1 the gateway
// base URL, line 2 the API key, line 3 the app id (an empty key or app id line leaves its
// value unset; further lines are ignored). It is read once, when the app connects its
// settings. The copy on shared storage ("/sdcard/gateway.txt") is ignored, since any app
// can write there. An empty file, an empty first line, a first line that is not an
// absolute https URL (or http to a loopback address) or a key or app id with a NUL byte
// makes no override at all, and the log says why. Four presets (acceptance, development, two tunnels) can be
// chosen at run time by SetMCGateway, which rewrites the file. The server addresses are
// deployment settings (the desktop build points them at local portals). Keys are never
// logged.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Settings/AppSettings.h"
#include "foundation/Settings/SettingsManager.h"

namespace Varnok {

struct DebugCredentials {
  static constexpr const char* kFileName = "gateway.txt";

  static inline bool Exists = false;
  static inline std::string GatewayUrl;
  static inline std::string GatewayKey;
  static inline std::string GatewayAppId;
  static inline bool UseAcc = false;
  static inline bool UseTunnel = false;

  static inline std::string DevServerUrl = "http://127.0.0.1:8765";
  static inline std::string AccServerUrl = "http://127.0.0.1:8766";
  static inline std::string TunnelServerUrl = "http://127.0.0.1:8767";
  static inline std::string Tunnel2ServerUrl = "http://127.0.0.1:8768";

  // The app's own override file (persistent data folder + "/gateway.txt").
  static std::string GATEWAY_DEV_SETTING_FILE();
  // The shared-storage file, never read.
  static std::string CREDENTIALS_FILE_PATH();

  // The override as the settings read it: none unless Exists; the address falls back to the
  // tunnel, acceptance or development server.
  static std::optional<AppSettings::GatewayOverride> Override();

  // Reads the override file: no file, an unreadable one, no address on the first line or
  // refused lines leave no override (all but the first logged).
  static void ReadOverride();
  // Applies override lines: a well-formed, allowed URL on line 1 (trailing "/" removed),
  // a non-empty key on line 2, a non-empty app id on line 3. False when line 1 is set and
  // refused, or the key or app id holds a NUL byte (nothing is applied then).
  static bool SetCredentials(const std::vector<std::string>& lines);
  // Presets 0 to 3 (acceptance, development, tunnel, second tunnel): Exists, the file holds
  // the preset's URL alone, and the URL applies at once. Any other number deletes the file
  // (this run's values stay until the next start). Write and delete failures throw
  // std::runtime_error.
  static void SetMCGateway(int preset);
  static void SetAccGateway() { SetMCGateway(0); }
  static void SetDevGateway() { SetMCGateway(1); }
  static void SetLocalGateway() { SetMCGateway(2); }
  static void SetLocal2Gateway() { SetMCGateway(3); }

  // An absolute http(s) URL with a host, https or http to a loopback address.
  static bool IsAcceptableGateway(const std::string& url);

  // Reads the override, then lends it to the app settings and the load-time notices to
  // the settings manager (the app does this at start).
  static void ConnectSettings();

  // No override; the server addresses keep their deployment values.
  static void Reset();

 private:
  static inline bool sharedFileLogged_ = false;
};

}  // namespace Varnok
