#pragma once
// A loopback front for the local portal, for tests of clients that must cope with an answer
// that has no headers at all. Each connection's request goes through to the portal, except
// that the next `count` requests whose path starts with the armed prefix get only a status
// line ("HTTP/1.1 200 OK", an empty header block) and the connection is closed. The portal
// answers one request per connection, so the front inspects each connection's first
// request only. Start binds a free port; Stop ends every connection. Thread-safe.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tools::portal {

class BareHeaderFront {
 public:
  explicit BareHeaderFront(int portalPort) : portalPort_(portalPort) {}
  ~BareHeaderFront();
  BareHeaderFront(const BareHeaderFront&) = delete;
  BareHeaderFront& operator=(const BareHeaderFront&) = delete;

  bool Start();
  void Stop();
  std::string BaseUrl() const;
  void AnswerBare(std::string pathPrefix, int count = 1);
  // Requests answered bare so far.
  int BareAnswers() const { return bareAnswers_; }

 private:
  void AcceptLoop();
  void Serve(int client);
  bool TakeBare(const std::string& path);

  int portalPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> bareAnswers_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<int> sockets_;
  std::string prefix_;
  int remaining_ = 0;
};

}  // namespace tools::portal
