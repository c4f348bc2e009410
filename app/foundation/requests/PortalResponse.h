#pragma once
// Base record of the portal's JSON answers to the accounts requests.
#include <cstdint>
#include <string>

#include "engine/Json.h"

namespace Varnok {

struct PortalResponse {
  std::string Message;
  std::string UrlRedirect;
  std::string Status;
  int32_t StatusCode = 0;

  // Throws HttpResponseException for a StatusCode from 400 to 499.
  void ThrowIfClientErrorCode() const;

  static const engine::json::MemberTable<PortalResponse>& JsonTable();
};

}  // namespace Varnok
