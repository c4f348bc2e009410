#include "foundation/Extensions/OmbraWebRequestExtensionMethods.h"

#include "foundation/requests/HttpResponseException.h"
#include "engine/WebRequestWait.h"

namespace Varnok {

engine::Task<void> OmbraWebRequestExtensionMethods::WaitForHeaders(std::shared_ptr<engine::http::WebRequest> request,
                                                                   float timeout) {
  using engine::http::Result;
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  float elapsed = 0;
  while (true) {
    if (elapsed >= timeout) {
      const auto& headers = request->ResponseHeaders();
      if (headers && headers->Count() >= 1) co_return;
      if (request->IsDone() && request->GetResult() != Result::ConnectionError) co_return;
    }
    if (request->GetResult() == Result::ConnectionError) throw HttpResponseException(-1, "Network error");
    co_await engine::NextFrame{};
    elapsed += engine::Time::deltaTime();
  }
}

engine::Task<void> OmbraWebRequestExtensionMethods::WaitForFinish(std::shared_ptr<engine::http::WebRequest> request,
                                                                  engine::CancellationToken token) {
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  while (true) {
    if (request->IsDone()) co_return;
    token.ThrowIfCancellationRequested();
    co_await engine::NextFrame{};
  }
}

}  // namespace Varnok
