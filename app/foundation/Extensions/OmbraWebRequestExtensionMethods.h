#pragma once
// Awaitable waits on a sent HTTP request, for asynchronous methods on the main thread.
//
// WaitForHeaders: completes once at least `timeout` seconds of frame time (the sum of the
// frames' delta times) have passed and the response headers hold an entry; a connection
// error fails it with HttpResponseException(-1, "Network error"). The time-out is a
// minimum wait, not a limit. A request that is done without headers and without a
// connection error also completes after the minimum wait, so the wait cannot hang.
// WaitForFinish: completes once the request is done, checked before the token, so a done
// request completes even when the token is already cancelled; otherwise a cancelled token
// fails it with engine::OperationCanceled (the request itself is not aborted).
// Both poll once per frame and make sure the HTTP client is polled by the frame loop.
#include <memory>

#include "engine/Task.h"
#include "engine/WebRequest.h"

namespace Varnok {

struct OmbraWebRequestExtensionMethods {
  static engine::Task<void> WaitForHeaders(std::shared_ptr<engine::http::WebRequest> request, float timeout);
  static engine::Task<void> WaitForFinish(std::shared_ptr<engine::http::WebRequest> request,
                                          engine::CancellationToken token);
};

}  // namespace Varnok
