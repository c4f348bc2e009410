#pragma once
// Asks the portal for the tour link behind a magic code: GET ResolutionEndpointUrl + the
// code (one path segment), redirects not followed. A 302, or any answer without an error,
// succeeds with its "Location" (none: no usable link, a failure); other answers fail. An
// answer with an empty header set is sent again once; a request without any answer gets one
// retry. onResolved(success, link) runs once on the main thread, then the resolved or failed
// record is sent. One resolution at a time across the app: calls made meanwhile are dropped
// without a callback. Codes and links are never written to the log. Main thread only.
#include <functional>
#include <string>

#include "engine/Routine.h"

namespace Varnok {

class MagicCodeResolver {
 public:
  using Callback = std::function<void(bool success, const std::string& link)>;

  // The gateway + "/resolveShareLinkByCode/", fixed at first use.
  static const std::string& ResolutionEndpointUrl();
  static void ResolveCode(const std::string& code, Callback onResolved);
  static bool IsResolving() { return resolving; }
  // Percent-encodes all but letters, digits and "-._~".
  static std::string EscapePathSegment(const std::string& text);
  // Forgets the fixed address (the gateway may differ in the next test); ends no request.
  static void Reset() {
    resolving = false;
    endpointFixed_ = false;
  }

 private:
  static engine::Routine Resolve(std::string code, Callback onResolved);
  static inline bool resolving = false;
  static inline bool endpointFixed_ = false;
};

}  // namespace Varnok
