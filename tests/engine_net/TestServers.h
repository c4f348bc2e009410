#pragma once
// Servers for the HTTP client tests, each on a free loopback port and stopped with the object.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/WebRequest.h"

namespace nettest {

// A gate that server handlers wait at until the test opens it (or a limit passes), so a
// route can hold its answer back without outliving the test.
class Gate {
 public:
  // True when opened, false when the limit passed.
  bool Wait(std::chrono::milliseconds limit);
  void Open();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// A plain cpp-httplib server for routes that must misbehave. Add routes to `http` before
// Start().
class TestServer {
 public:
  TestServer();
  ~TestServer();
  void Start();
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;

  httplib::Server http;
  // Routes that hold their answer wait here; opened before the server stops.
  Gate hold;

 private:
  std::thread thread_;
  int port_ = 0;
};

// Answers every connection with a fixed byte string and then closes it, keeping the raw
// request text (request line and headers, body when a Content-Length says so).
class RawServer {
 public:
  explicit RawServer(std::string reply);
  ~RawServer();
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;
  std::vector<std::string> Requests() const;

 private:
  void Run();

  std::string reply_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// A loopback port nothing listens on.
int ClosedPort();

inline bool Wait(const engine::http::WebRequest& r, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return engine::http::Client::Instance().PollUntilDone(r, limit);
}

}  // namespace nettest
