#pragma once
// The shared HTTP client behind every WebRequest: one libcurl multi handle, advanced by
// Poll(). The frame loop calls Poll() once per frame on the main thread; it never blocks.
// Poll runs the transfers' I/O, settles finished requests and then runs their done
// callbacks. Poll called from inside a done callback does nothing.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace engine::http {

class WebRequest;

class Client {
 public:
  static Client& Instance();

  void Poll();

  // For tests and tools: polls, waiting for network activity between polls, until
  // `done` holds or `limit` of wall-clock time has passed. True when `done` held.
  bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  bool PollUntilDone(const WebRequest& request, std::chrono::milliseconds limit);

  // Requests sent and not done yet.
  std::size_t ActiveCount() const;

  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

 private:
  friend class WebRequest;
  struct Impl;

  Client();
  ~Client();
  // The request's current transfer joins the multi handle.
  bool Add(const std::shared_ptr<WebRequest>& request, void* easy);
  void Remove(void* easy);
  void QueueDone(std::shared_ptr<WebRequest> request);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::http
