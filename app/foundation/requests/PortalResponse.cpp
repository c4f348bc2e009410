/*
 * Turns a portal answer's status into an exception on request and maps the record's fields to JSON
 * names.
 */
#include "foundation/requests/PortalResponse.h"

#include "foundation/requests/HttpResponseException.h"

namespace Varnok {

void PortalResponse::ThrowIfClientErrorCode() const {
  // Both ends are included: 404 throws, while 500 and the default 0 pass without an exception.
  if (StatusCode >= 400 && StatusCode <= 499)
    throw HttpResponseException(StatusCode, "Portal returned client error code: " + std::to_string(StatusCode) +
                                                " with message: " + Message);
}

const engine::json::MemberTable<PortalResponse>& PortalResponse::JsonTable() {
  // Built on the first call and shared afterwards, so the returned reference stays valid.
  static const auto t = engine::json::MemberTable<PortalResponse>()
                            .Field("Message", &PortalResponse::Message)
                            .Field("UrlRedirect", &PortalResponse::UrlRedirect)
                            .Field("Status", &PortalResponse::Status)
                            .Field("StatusCode", &PortalResponse::StatusCode);
  return t;
}

}  // namespace Varnok
