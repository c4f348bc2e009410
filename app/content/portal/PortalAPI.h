#pragma once
// The one client of the portal's HTTP API. It owns the fixed portal header set, builds
// every address on the selected gateway (read anew per request) and runs each request as
// a main-thread task that polls once per frame (every 100 ms for sign-out) and tests the
// caller's token at each poll; a cancelled wait drops the answer.
//
// Outcomes: no answer (refused, DNS, TLS, connect or low-speed time-out) throws
// HttpResponseException(-1, "Network error"); an HTTP error status throws it with the
// status and the client's status text; anything else is success. Nothing retries or logs
// failures: that is the callers' part.
//
// The portal headers (key, app id, cookie) go only to the gateway's own host: a form post
// to a complete address elsewhere carries none of them, and redirects to another host drop
// them (engine::http). The set is built on first use and again whenever the gateway's
// address, key or app id changed. A gateway must be https, or http to a loopback host; any
// other gateway is refused before anything is sent (-1). The key is never logged.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/portal/GalleriesJsonQuery.h"
#include "content/portal/HttpResponseException.h"
#include "engine/Json.h"
#include "engine/Task.h"
#include "foundation/requests/PortalResponse.h"
#include "foundation/startup/GeolocationResponse.h"

namespace Varnok {

// Name/value pairs in insertion order.
using PortalHeaders = std::vector<std::pair<std::string, std::string>>;

class PortalAPI {
 public:
  static constexpr const char* gatewayKeyHeaderTag = "X-API-KEY";
  static constexpr const char* gatewayAppIdHeaderTag = "X-QUILLO-APP-ID";
  static constexpr const char* nativeHeaderTag = "X-QUILLO-APP-NATIVE";
  static constexpr const char* versionHeaderTag = "X-QUILLO-APP-NATIVE-VERSION";
  static constexpr const char* platformHeaderTag = "X-QUILLO-APP-PLATFORM";
  static constexpr const char* maxResHeaderTag = "X-QUILLO-APP-MAXRES";
  static constexpr const char* cookieHeaderTag = "COOKIE";

  // The last gallery request was answered with a status from 400 to 499.
  static inline bool GalleryJsonHttpReponseError = false;

  // A connect that takes longer, or a transfer slower than LowSpeedBytesPerSecond for
  // LowSpeedTime, ends the request as no answer (-1). Gallery requests, form posts and
  // profile requests.
  static inline std::chrono::milliseconds ConnectTimeout{15000};
  static inline long LowSpeedBytesPerSecond = 1;
  static inline std::chrono::seconds LowSpeedTime{30};
  // Sign-out gives up after this long (a time-out error).
  static inline int LogoutTimeoutMs = 7000;

  // GET gateway + "/galleries" + the query text (none: just "/galleries").
  static engine::Task<std::string> GetGalleriesJSON(std::optional<GalleriesJsonQuery> query,
                                                    engine::CancellationToken token);
  // Form POST; an endpoint starting with "/" follows the gateway (trailing "/" removed),
  // any other is a complete address. "" when the answer has no body. Throws
  // std::invalid_argument for an empty endpoint before anything is sent.
  static engine::Task<std::string> GenericPostRequest(std::string endpoint, PortalHeaders fields,
                                                      std::optional<PortalHeaders> extraHeaders,
                                                      engine::CancellationToken token);
  // GET gateway + "/logout" with only the session cookie; every failure is -1 with the client's text,
  // LogoutTimeoutMs gives engine::TimeoutError; the stored session cookie is deleted in
  // every case.
  static engine::Task<void> Logout();
  static engine::Task<std::string> GetProfileInfo(std::string profileId, engine::CancellationToken token);

  static void SetGeolocation(GeolocationResponse geolocation) { geolocation_ = std::move(geolocation); }
  // None until the splash flow stored an answer.
  static const std::optional<GeolocationResponse>& geolocation() { return geolocation_; }
  static void ClearGeolocation() { geolocation_.reset(); }

  // The fixed header set for the current gateway (built or rebuilt as needed).
  static const PortalHeaders& Headers();
  // True for https addresses and http ones to a loopback host.
  static bool IsAllowedGateway(const std::string& url);

  // Back to a fresh process: no header set, flag and geolocation cleared, default
  // time-outs.
  static void Reset();

 private:
  static inline std::optional<GeolocationResponse> geolocation_;
  static inline PortalHeaders _headers;
  static inline bool _headersBuilt = false;
  static inline std::string _headersGatewayUrl, _headersKey, _headersAppId;
};

}  // namespace Varnok
