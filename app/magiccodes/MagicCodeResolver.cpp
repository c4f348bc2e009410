/*
 * Turns a typed code into a link by reading the Location header of an HTTP answer. ResolveCode is
 * the gate: it refuses overlapping calls, records the entry event and starts Resolve, a coroutine
 * that builds the address, sends the request, sorts the answer, calls back and records the
 * outcome. The static flag resolving links the two and stays set while the request and the
 * callback run.
 */
#include "magiccodes/MagicCodeResolver.h"

#include <cctype>
#include <exception>
#include <memory>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {

namespace {
std::string& Endpoint() {
  static std::string url;
  return url;
}
}  // namespace

const std::string& MagicCodeResolver::ResolutionEndpointUrl() {
  // Built once and then kept, so a changed gateway setting has no effect until Reset clears the
  // flag.
  if (!endpointFixed_) {
    std::string gateway = AppSettings::Gateway::Url();
    while (!gateway.empty() && gateway.back() == '/') gateway.pop_back();
    Endpoint() = gateway + "/resolveShareLinkByCode/";
    endpointFixed_ = true;
  }
  return Endpoint();
}

std::string MagicCodeResolver::EscapePathSegment(const std::string& text) { return engine::http::EscapeUrl(text); }

void MagicCodeResolver::ResolveCode(const std::string& code, Callback onResolved) {
  if (resolving) return;
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::MagicCodeEntered>(code));
  // Set before the coroutine is started, so a second call is refused whether or not the routine
  // has begun to run.
  resolving = true;
  Coroutiner::RunCoroutine(Resolve(code, std::move(onResolved)));
}

// The code is taken by value because the coroutine outlives the caller's string.
engine::Routine MagicCodeResolver::Resolve(std::string code, Callback onResolved) {
  resolving = true;
  // A routine stopped with its host (a scene change) must not leave the resolver busy.
  struct Idle {
    ~Idle() { resolving = false; }
  } idleAtEnd;
  const std::string url = ResolutionEndpointUrl() + EscapePathSegment(code);
  bool success = false;
  std::string link;
  // Each kind of failure has its own allowance of one repeat. No answer, then empty headers, then
  // a full answer makes three requests, which is also the maximum.
  int emptyAnswers = 0, retries = 0;
  for (;;) {
    auto request = engine::http::WebRequest::Get(url);
    request->SetRedirectLimit(0);
    request->Send();
    co_await engine::http::WaitForDone(request);
    try {
      const auto& headers = request->ResponseHeaders();
      if (!headers) {
        if (retries++ < 1) continue;
        engine::Log::Warning("Magic code: the portal did not answer.");
        break;
      }
      if (headers->Empty()) {
        if (++emptyAnswers < 2) continue;
        engine::Log::Warning("Magic code: the portal answered twice without headers.");
        break;
      }
      // The status is tested beside the error text so that a 302 counts even when the unfollowed
      // redirect is reported as an error.
      if (request->Error().empty() || request->ResponseCode() == 302) {
        request->Abort();
        auto location = request->GetResponseHeader("Location");
        if (location && !location->empty()) {
          success = true;
          link = *location;
        } else {
          engine::Log::Warning("Magic code: the portal's answer has no usable link.");
        }
      } else {
        engine::Log::Info("Magic code not resolved (status " + std::to_string(request->ResponseCode()) + ").");
      }
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("Magic code: the answer could not be read: ") + e.what());
      // Both results are cleared together, so an exception at any point of the reading ends as a
      // plain failure, without a retry.
      success = false;
      link.clear();
    }
    break;
  }
  // The flag is still set here, so a ResolveCode call made inside the callback is dropped.
  // Standard exceptions are caught so that the outcome event is still recorded.
  if (onResolved) {
    try {
      onResolved(success, success ? link : std::string());
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Magic code: the resolution callback failed: ") + e.what());
    }
  }
  if (success)
    KafkaAPI::LogEvent(std::make_shared<KafkaEvents::MagicCodeResolved>(code, link));
  else
    KafkaAPI::LogEvent(std::make_shared<KafkaEvents::MagicCodeResolutionFailed>(code));
  resolving = false;
  co_await engine::NextFrame{};
}

}  // namespace Varnok
