/*
 * Implements the loopback servers, the gate and the closed port that the client tests run against.
 * Each server binds a port chosen by the system, serves from a thread of its own and joins that
 * thread in its destructor. The sockets are bound before the threads start, so a URL can be built
 * as soon as a server is up.
 */
#include "TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace nettest {

TestServer::TestServer() { http.set_keep_alive_max_count(1); }

TestServer::~TestServer() {
  // The gate opens first, since a handler still waiting at it would hold up the join below.
  hold.Open();
  http.stop();
  if (thread_.joinable()) thread_.join();
}

void TestServer::Start() {
  port_ = http.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: no port");
  // Returning only once the server runs keeps an early stop() from coming before the start.
  thread_ = std::thread([this] { http.listen_after_bind(); });
  while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string TestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

namespace {
int ListenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

bool Readable(int fd, int ms) {
  // Also true on hang-up or error, which the following read then reports; a timeout gives false.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}
}  // namespace

RawServer::RawServer(std::string reply) : reply_(std::move(reply)) {
  listenFd_ = ListenLoopback(port_);
  ::listen(listenFd_, 16);
  thread_ = std::thread([this] { Run(); });
}

RawServer::~RawServer() {
  stop_ = true;
  // Run() uses the listening socket, so it is closed after the join. An idle loop notices stop_
  // within about 20 ms.
  thread_.join();
  ::close(listenFd_);
}

std::string RawServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawServer::Run() {
  while (!stop_) {
    if (!Readable(listenFd_, 20)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string request;
    char buf[4096];
    size_t need = std::string::npos;  // total length once the header block is known
    while (request.size() < need && Readable(fd, 2000)) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
      auto end = request.find("\r\n\r\n");
      if (end != std::string::npos && need == std::string::npos) {
        size_t body = 0;
        // With the blank line found at 100 and "Content-Length: 5" before it, need becomes 100 + 4
        // + 5 = 109. A match beyond the headers belongs to the body and is ignored.
        auto cl = request.find("Content-Length: ");
        if (cl != std::string::npos && cl < end) body = std::stoul(request.substr(cl + 16));
        need = end + 4 + body;
      }
    }
    {
      // Recorded before the reply goes out, so a client that has its answer finds its request in
      // Requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    size_t sent = 0;
    while (sent < reply_.size()) {
      ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::close(fd);
  }
}

bool Gate::Wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wake-ups and a gate that is already open.
  return cv_.wait_for(lock, limit, [&] { return open_; });
}

void Gate::Open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  cv_.notify_all();
}

int ClosedPort() {
  int port = 0;
  int fd = ListenLoopback(port);
  ::close(fd);  // bound, never listened: nothing answers there now
  return port;
}

}  // namespace nettest
