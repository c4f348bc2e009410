#pragma once
// What the analytics pipelines and the consent audit share of the Kafka REST Proxy: the
// produce request and how its answer is read. Main thread.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/WebRequestWait.h"

namespace Varnok {

// The schema text as sent in a message: every whitespace character removed.
std::string RemoveWhitespace(std::string_view text);

// A sent POST of `body` to AppSettings::KafkaRestProxyUrl + "/topics/" + topic, with the
// proxy's Avro content types and a 5 s time-out. No portal header goes with it.
std::shared_ptr<engine::http::WebRequest> MakeProxyRequest(const std::string& topic, const std::string& body);

enum class ProxyAnswer {
  Accepted,    // 200
  RetryLater,  // no answer (time-out included), 408, 429 or 5xx: the proxy or the way to it is down
  Refused,     // any other answer: the message itself is at fault and is never sent again
};
ProxyAnswer ClassifyProxyAnswer(const engine::http::WebRequest& request);

// Writes finished messages as cache files "<folder><guid><extension>" for the upload loop,
// at once or on the thread pool, and waits for the pool's writes (pause, quit, tests).
class CacheFileWriter {
 public:
  explicit CacheFileWriter(std::string extension) : _extension(std::move(extension)) {}
  void Write(const std::string& folder, const std::string& text) const;
  // `text` runs on the pool. The folder is passed in: the folder table belongs to the main
  // thread.
  void WriteOnPool(const std::string& folder, std::function<std::string()> text);
  void WaitForPending();

 private:
  const std::string _extension;
  std::mutex _lock;
  std::condition_variable _done;
  int _pending = 0;
};

}  // namespace Varnok
