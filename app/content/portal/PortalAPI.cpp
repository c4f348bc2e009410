/*
 * Runs the portal's requests as tasks on the selected gateway. A call first settles the fixed
 * headers and a permitted gateway address, then waits a frame where needed, sends, and leaves
 * polling and the mapping of outcomes to one shared helper; sign-out has its own wait loop with a
 * time limit. The header set and the gallery error flag are static state shared by all calls, so
 * tasks copy the headers before they suspend. The address helpers decide which gateways are
 * accepted and whether a post may carry the portal's headers.
 */
#include "content/portal/PortalAPI.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/DeviceInfo.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/startup/BuildInfo.h"

namespace Varnok {

namespace {

// The unsigned char parameter keeps tolower defined for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case, IPv6 without brackets
  std::string port;
};

// Splits only as far as the origin checks need: path, query and fragment are cut off. The
// authority "user@Host:8443" gives host "host" and port "8443". Without a scheme, a host or a
// closing bracket there is no result, which callers treat as refused or foreign.
std::optional<UrlParts> SplitUrl(const std::string& url) {
  auto sep = url.find("://");
  if (sep == std::string::npos || sep == 0) return std::nullopt;
  UrlParts p;
  p.scheme = Lower(url.substr(0, sep));
  std::string authority = url.substr(sep + 3, url.find_first_of("/?#", sep + 3) - (sep + 3));
  // User info has to go first, otherwise "localhost:1@other" would be taken for the host
  // "localhost" instead of "other".
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    p.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') p.port = authority.substr(close + 2);
  } else {
    // An unbracketed host ends at its first colon, so IPv6 addresses are only understood in
    // brackets.
    auto colon = authority.find(':');
    p.host = authority.substr(0, colon);
    if (colon != std::string::npos) p.port = authority.substr(colon + 1);
  }
  p.host = Lower(p.host);
  if (p.host.empty()) return std::nullopt;
  return p;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8 in dotted form.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  size_t i = 0;
  // The "<=" gives a trailing dot one more round, whose empty part refuses the host.
  while (i <= host.size()) {
    size_t dot = host.find('.', i);
    std::string part = host.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
    // The order matters: stoi runs only on one to three digits, so it can neither throw nor
    // overflow.
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit) || std::stoi(part) > 255)
      return false;
    ++parts;
    if (dot == std::string::npos) break;
    i = dot + 1;
  }
  // Short forms such as "127.1" have too few parts and are refused.
  return parts == 4;
}

// Makes an address without a port equal to one that spells out the default, such as https with and
// without ":443".
std::string DefaultPort(const UrlParts& p) {
  if (!p.port.empty()) return p.port;
  return p.scheme == "https" ? "443" : "80";
}

// An address that cannot be split matches nothing, not even itself, so a doubtful target gets no
// portal headers.
bool SameOrigin(const std::string& a, const std::string& b) {
  auto pa = SplitUrl(a);
  auto pb = SplitUrl(b);
  return pa && pb && pa->scheme == pb->scheme && pa->host == pb->host && DefaultPort(*pa) == DefaultPort(*pb);
}

// Pairs equal in name and value count once; the first set keeps its order.
PortalHeaders Merge(const PortalHeaders& first, const PortalHeaders& second) {
  PortalHeaders out = first;
  // Searching the growing result also drops repeats within the second set. Pairs with the same
  // name but different values both stay.
  for (const auto& pair : second)
    if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
  return out;
}

// A zero or negative setting leaves that limit unset; the low-speed limit needs both of its values
// above zero.
void ApplyTimeouts(engine::http::WebRequest& request) {
  if (PortalAPI::ConnectTimeout.count() > 0) request.SetConnectTimeout(PortalAPI::ConnectTimeout);
  if (PortalAPI::LowSpeedBytesPerSecond > 0 && PortalAPI::LowSpeedTime.count() > 0)
    request.SetLowSpeedTimeout(PortalAPI::LowSpeedBytesPerSecond, PortalAPI::LowSpeedTime);
}

void SetHeaders(engine::http::WebRequest& request, const PortalHeaders& headers) {
  for (const auto& [name, value] : headers) request.SetRequestHeader(name, value);
}

// Throws before a request object exists, so nothing reaches a refused gateway.
std::string GatewayOrThrow() {
  std::string url = AppSettings::Gateway::Url();
  if (!PortalAPI::IsAllowedGateway(url)) throw HttpResponseException(-1, "Gateway address refused");
  return url;
}

// Polls once per frame until done, testing the token first; then maps the outcome.
engine::Task<std::string> Finish(std::shared_ptr<engine::http::WebRequest> request, engine::CancellationToken token) {
  using engine::http::Result;
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  while (!request->IsDone()) {
    // The token is tested only while the request is unfinished: an answer that is already there is
    // still delivered after a cancellation.
    token.ThrowIfCancellationRequested();
    co_await engine::NextFrame{};
  }
  // Only a protocol error keeps the HTTP status. The other failures become -1, which lets callers
  // tell an answered request from an unanswered one.
  switch (request->GetResult()) {
    case Result::ProtocolError:
      throw HttpResponseException(request->ResponseCode(), request->Error());
    case Result::ConnectionError:
      throw HttpResponseException(-1, "Network error");
    case Result::DataProcessingError:
      throw HttpResponseException(-1, request->Error());
    default:
      co_return request->Text();
  }
}

}  // namespace

bool PortalAPI::IsAllowedGateway(const std::string& url) {
  auto parts = SplitUrl(url);
  if (!parts) return false;
  if (parts->scheme == "https") return true;
  return parts->scheme == "http" && IsLoopbackHost(parts->host);
}

// Returns a reference to the shared set, which a later call may rebuild in place. Copy it before
// any co_await.
const PortalHeaders& PortalAPI::Headers() {
  const std::string url = AppSettings::Gateway::Url();
  const std::string key = AppSettings::Gateway::Key();
  const std::string appId = AppSettings::Gateway::AppId();
  // All three values are compared, so switching the gateway, key or app id takes effect at the
  // next call without a Reset.
  if (_headersBuilt && url == _headersGatewayUrl && key == _headersKey && appId == _headersAppId) return _headers;
  // Only the first build clears the flag; a rebuild after a gateway change leaves it alone.
  if (!_headersBuilt) GalleryJsonHttpReponseError = false;
  _headersBuilt = true;
  _headersGatewayUrl = url;
  _headersKey = key;
  _headersAppId = appId;
  _headers = {{gatewayKeyHeaderTag, key},
              {gatewayAppIdHeaderTag, appId},
              {nativeHeaderTag, "true"},
              {versionHeaderTag, BuildInfo::Version},
              {platformHeaderTag, BuildInfo::PlatformPostfix}};
  engine::Log::Debug("Setting up portal headers:");
  // The deployment's key and app id stay out of the log: only their names are listed.
  std::string lines;
  for (const auto& [name, value] : _headers) {
    const bool secret = name == gatewayKeyHeaderTag || name == gatewayAppIdHeaderTag;
    lines += secret ? name + "\n" : name + ":" + value + "\n";
  }
  engine::Log::Debug(lines);
  return _headers;
}

engine::Task<std::string> PortalAPI::GetGalleriesJSON(std::optional<GalleriesJsonQuery> query,
                                                      engine::CancellationToken token) {
  const PortalHeaders fixed = Headers();
  // Cleared before the address check, so a refused gateway, a cancellation or a network error
  // leaves it false.
  GalleryJsonHttpReponseError = false;
  try {
    std::string url = GatewayOrThrow() + "/galleries" + (query ? query->ToString() : std::string());
    token.ThrowIfCancellationRequested();
    co_await engine::EndOfFrame{};
    PortalHeaders extra = {{maxResHeaderTag, std::to_string(engine::platform::DeviceInfo::maxTextureSize())}};
    // Read after the frame wait, so a sign-in or sign-out during that frame is taken into account.
    if (auto cookie = UserAuthenticator::SessionCookieHeader()) extra.emplace_back(cookieHeaderTag, *cookie);
    auto request = engine::http::WebRequest::Get(url);
    SetHeaders(*request, Merge(fixed, extra));
    ApplyTimeouts(*request);
    request->Send();
    auto finish = Finish(request, token);
    co_return co_await finish;
  } catch (const HttpResponseException& e) {
    // A 404 sets the flag, a 500 or -1 does not; the exception reaches the caller either way.
    if (e.StatusCode >= 400 && e.StatusCode <= 499) GalleryJsonHttpReponseError = true;
    throw;
  }
}

engine::Task<std::string> PortalAPI::GenericPostRequest(std::string endpoint, PortalHeaders fields,
                                                        std::optional<PortalHeaders> extraHeaders,
                                                        engine::CancellationToken token) {
  if (endpoint.empty()) throw std::invalid_argument("endpoint");
  const PortalHeaders fixed = Headers();
  const std::string gateway = GatewayOrThrow();
  std::string url;
  if (endpoint[0] == '/') {
    // A gateway ending in "/" and the endpoint "/login" join with a single slash.
    std::string base = gateway;
    while (!base.empty() && base.back() == '/') base.pop_back();
    url = base + endpoint;
  } else {
    url = endpoint;
  }
  token.ThrowIfCancellationRequested();
  // The portal's own headers stay with the portal.
  PortalHeaders headers = SameOrigin(url, gateway) ? fixed : PortalHeaders{};
  // The caller's own extra headers are sent to whatever host the endpoint names.
  if (extraHeaders) headers = Merge(headers, *extraHeaders);
  co_await engine::NextFrame{};
  auto request = engine::http::WebRequest::PostForm(url, fields);
  SetHeaders(*request, headers);
  ApplyTimeouts(*request);
  request->Send();
  auto finish = Finish(request, token);
  co_return co_await finish;
}

engine::Task<void> PortalAPI::Logout() {
  // Holds any failure, the time-out included, until the cookie has been deleted; it is rethrown
  // last.
  std::exception_ptr failure;
  try {
    const std::string url = GatewayOrThrow() + "/logout";
    engine::CancellationTokenSource source;
    const engine::CancellationToken token = source.Token();
    co_await engine::EndOfFrame{};
    auto request = engine::http::WebRequest::Get(url);
    // The cookie tells the portal which session to end.
    if (auto cookie = UserAuthenticator::SessionCookieHeader()) request->SetRequestHeader(cookieHeaderTag, *cookie);
    request->SetDownloadHandler(nullptr);
    request->Send();
    // The limit starts after the send, so the frame wait before it does not count.
    source.CancelAfter(LogoutTimeoutMs);
    try {
      while (!request->IsDone()) co_await engine::Delay(100, token);
    } catch (const engine::OperationCanceled&) {
      // Cancelling the delay only ends the waiting; the transfer itself must be stopped here.
      request->Abort();
      throw engine::TimeoutError();
    }
    // An HTTP error status also fills the error text, so it ends as -1 and its number is not
    // passed on.
    if (!request->Error().empty() || !request->HeadersReceived())
      throw HttpResponseException(-1, request->Error());
  } catch (...) {
    failure = std::current_exception();
  }
  // Must follow the request, which still needs the cookie to name the session.
  UserAuthenticator::DeleteSessionIdCookie();
  if (failure) std::rethrow_exception(failure);
}

// Sends the fixed headers without the session cookie and leaves the gallery error flag untouched.
engine::Task<std::string> PortalAPI::GetProfileInfo(std::string profileId, engine::CancellationToken token) {
  const PortalHeaders fixed = Headers();
  auto request = engine::http::WebRequest::Get(GatewayOrThrow() + "/profile/" + profileId);
  SetHeaders(*request, fixed);
  ApplyTimeouts(*request);
  request->Send();
  auto finish = Finish(request, token);
  co_return co_await finish;
}

// The time-out values repeat the defaults in the class, so change both together.
void PortalAPI::Reset() {
  geolocation_.reset();
  _headers.clear();
  _headersBuilt = false;
  _headersGatewayUrl.clear();
  _headersKey.clear();
  _headersAppId.clear();
  GalleryJsonHttpReponseError = false;
  ConnectTimeout = std::chrono::milliseconds(15000);
  LowSpeedBytesPerSecond = 1;
  LowSpeedTime = std::chrono::seconds(30);
  LogoutTimeoutMs = 7000;
}

}  // namespace Varnok
