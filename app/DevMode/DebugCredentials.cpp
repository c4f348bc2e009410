#include "DevMode/DebugCredentials.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "foundation/Settings/SettingsManager.h"

namespace Varnok {
namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  int parts = 0;
  std::stringstream in(host);
  std::string part;
  std::vector<int> numbers;
  while (std::getline(in, part, '.')) {
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
    numbers.push_back(std::stoi(part));
    ++parts;
  }
  return parts == 4 && numbers[0] == 127 && std::all_of(numbers.begin(), numbers.end(), [](int n) { return n <= 255; }) &&
         host.back() != '.';
}

// Any common line ending.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

const std::string& Preset(int preset) {
  switch (preset) {
    case 0: return DebugCredentials::AccServerUrl;
    case 1: return DebugCredentials::DevServerUrl;
    case 2: return DebugCredentials::TunnelServerUrl;
    default: return DebugCredentials::Tunnel2ServerUrl;
  }
}

}  // namespace

std::string DebugCredentials::GATEWAY_DEV_SETTING_FILE() {
  return engine::platform::PersistentDataPath() + "/" + kFileName;
}

std::string DebugCredentials::CREDENTIALS_FILE_PATH() { return engine::platform::SharedStorageRoot() + "/" + kFileName; }

bool DebugCredentials::IsAcceptableGateway(const std::string& url) {
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return false;
  const auto sep = url.find("://");
  if (sep == std::string::npos) return false;
  const std::string scheme = Lower(url.substr(0, sep));
  if (scheme != "https" && scheme != "http") return false;
  std::string authority = url.substr(sep + 3, url.find_first_of("/?#", sep + 3) - (sep + 3));
  if (authority.find('@') != std::string::npos) return false;  // no credentials in a gateway address
  std::string host;
  std::string port;
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      port = authority.substr(close + 2);
    }
  } else {
    const auto colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  if (host.empty()) return false;
  if (!port.empty() && (port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit) || std::stoi(port) > 65535))
    return false;
  return scheme == "https" || IsLoopbackHost(Lower(host));
}

std::optional<AppSettings::GatewayOverride> DebugCredentials::Override() {
  if (!Exists) return std::nullopt;
  std::string url = !GatewayUrl.empty() ? GatewayUrl
                    : UseTunnel         ? TunnelServerUrl
                    : UseAcc            ? AccServerUrl
                                        : DevServerUrl;
  return AppSettings::GatewayOverride{url, GatewayKey, GatewayAppId};
}

bool DebugCredentials::SetCredentials(const std::vector<std::string>& lines) {
  if (lines.empty()) return true;
  // Key and app id go out as request headers, which cannot carry a NUL byte.
  for (size_t i = 1; i < lines.size() && i < 3; ++i)
    if (lines[i].find('\0') != std::string::npos) return false;
  if (!lines[0].empty()) {
    if (!IsAcceptableGateway(lines[0])) return false;
    std::string url = lines[0];
    while (!url.empty() && url.back() == '/') url.pop_back();
    GatewayUrl = url;
  }
  if (lines.size() > 1 && !lines[1].empty()) GatewayKey = lines[1];
  if (lines.size() > 2 && !lines[2].empty()) GatewayAppId = lines[2];
  return true;
}

void DebugCredentials::ReadOverride() {
  Exists = false;
  if (engine::files::FileExists(CREDENTIALS_FILE_PATH()) && !sharedFileLogged_) {
    sharedFileLogged_ = true;
    engine::Log::Warning("a gateway file on shared storage is ignored; put it in the app's data folder");
  }
  const std::string path = GATEWAY_DEV_SETTING_FILE();
  if (!engine::files::FileExists(path)) return;
  auto text = engine::files::ReadAllText(path);
  if (!text) {
    engine::Log::Warning("the gateway override file could not be read; no override");
    return;
  }
  const auto lines = SplitLines(*text);
  // An empty file (or first line) is a file left behind, not a wish for the development server.
  if (lines.empty() || lines[0].empty()) {
    engine::Log::Warning("the gateway override file has no address on its first line; no override");
    return;
  }
  if (!SetCredentials(lines)) {
    engine::Log::Warning("the gateway override's first line is not an https address (or http to this device), "
                         "or its key or app id holds a NUL byte; no override");
    return;
  }
  Exists = true;
  engine::Log::Info("gateway override in use: " + (GatewayUrl.empty() ? std::string("(development server)") : GatewayUrl));
}

void DebugCredentials::SetMCGateway(int preset) {
  const std::string path = GATEWAY_DEV_SETTING_FILE();
  if (preset >= 0 && preset <= 3) {
    Exists = true;
    const std::string url = Preset(preset);
    if (!engine::files::WriteAllText(path, url)) throw std::runtime_error("the gateway override file could not be written");
    SetCredentials({url});
    return;
  }
  if (engine::files::FileExists(path) && !engine::files::Delete(path))
    throw std::runtime_error("the gateway override file could not be deleted");
}

void DebugCredentials::ConnectSettings() {
  ReadOverride();
  AppSettings::SetGatewayOverrideSource(&Override);
}

void DebugCredentials::Reset() {
  Exists = false;
  GatewayUrl.clear();
  GatewayKey.clear();
  GatewayAppId.clear();
  UseAcc = false;
  UseTunnel = false;
  sharedFileLogged_ = false;
}

}  // namespace Varnok
