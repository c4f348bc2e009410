/*
 * Builds and sends the proxy's produce request, sorts its answer into accept, retry or refuse, and
 * puts message texts on disk, with a count of pool writes that callers can wait on.
 */
#include "analytics/AnalyticsUpload.h"

#include <cctype>
#include <chrono>

#include "engine/Files.h"
#include "engine/Guid.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"
#include "foundation/Settings/AppSettings.h"

namespace Varnok {

std::string RemoveWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Blanks inside quoted strings go too. The cast is needed because isspace is undefined for
  // negative char values.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
  return out;
}

std::shared_ptr<engine::http::WebRequest> MakeProxyRequest(const std::string& topic, const std::string& body) {
  auto request = engine::http::WebRequest::PostRaw(AppSettings::KafkaRestProxyUrl() + "/topics/" + topic,
                                                   std::string_view(body), "application/vnd.kafka.avro.v2+json");
  request->SetRequestHeader("Accept", "application/vnd.kafka.v2+json");
  request->SetTimeout(std::chrono::seconds(5));
  // Already under way when returned: the caller only waits for it and classifies the answer.
  request->Send();
  return request;
}

ProxyAnswer ClassifyProxyAnswer(const engine::http::WebRequest& request) {
  using engine::http::Result;
  const auto code = request.ResponseCode();
  switch (request.GetResult()) {
    case Result::Success:
      // Only 200 counts; another success code such as 204 is Refused.
      return code == 200 ? ProxyAnswer::Accepted : ProxyAnswer::Refused;
    case Result::ConnectionError:
    case Result::InProgress:
      return ProxyAnswer::RetryLater;
    case Result::ProtocolError:
      return code >= 500 || code == 408 || code == 429 ? ProxyAnswer::RetryLater : ProxyAnswer::Refused;
    case Result::DataProcessingError:
      break;
  }
  return ProxyAnswer::Refused;
}

void CacheFileWriter::Write(const std::string& folder, const std::string& text) const {
  engine::files::CreateDirectories(folder);
  // Nothing is put between folder and name, so the folder must end with its separator.
  const std::string path = folder + engine::NewGuid() + _extension;
  if (!engine::files::WriteAllText(path, text)) engine::Log::Warning("analytics: could not write the cache file " + path);
}

void CacheFileWriter::WriteOnPool(const std::string& folder, std::function<std::string()> text) {
  {
    std::lock_guard lock(_lock);
    // Counted before Submit, so a WaitForPending called right afterwards already sees this write.
    ++_pending;
  }
  // The job keeps a plain pointer to this writer, which must outlive it.
  engine::ThreadPool::Shared().Submit([this, folder, text = std::move(text)] {
    Write(folder, text());
    std::lock_guard lock(_lock);
    --_pending;
    _done.notify_all();
  });
}

void CacheFileWriter::WaitForPending() {
  std::unique_lock lock(_lock);
  _done.wait(lock, [this] { return _pending == 0; });
}

}  // namespace Varnok
