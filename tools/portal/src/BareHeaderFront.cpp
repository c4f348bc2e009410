/*
 * Relays loopback connections to the portal and answers chosen ones itself with a bare status
 * line. An acceptor thread starts one thread per connection, which reads the request head, asks
 * whether a bare answer is due, and otherwise copies bytes both ways. The mutex guards the armed
 * prefix and its count, the thread list and the list of open sockets. Stop relies on that socket
 * list to wake threads blocked on the network before joining them.
 */
#include "portal/BareHeaderFront.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace tools::portal {

namespace {
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that could end the process.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

// Destroying a thread object that is still joinable would terminate the program.
BareHeaderFront::~BareHeaderFront() { Stop(); }

bool BareHeaderFront::Start() {
  if (listener_ >= 0) return false;
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  port_ = ntohs(addr.sin_port);
  stopping_ = false;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void BareHeaderFront::Stop() {
  if (listener_ < 0) return;
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // The acceptor is joined first, so no connection can be added while the lists below are handled.
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listener_);
  listener_ = -1;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (int s : sockets_) ::shutdown(s, SHUT_RDWR);
    threads.swap(connections_);
  }
  // Joined without the mutex, because each connection thread needs it to remove its socket before
  // it ends.
  for (auto& t : threads) t.join();
}

std::string BareHeaderFront::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void BareHeaderFront::AnswerBare(std::string pathPrefix, int count) {
  std::lock_guard lock(mutex_);
  prefix_ = std::move(pathPrefix);
  remaining_ = count;
}

bool BareHeaderFront::TakeBare(const std::string& path) {
  std::lock_guard lock(mutex_);
  // The path is the raw request target, query included. An empty prefix matches any path.
  if (remaining_ <= 0 || path.compare(0, prefix_.size(), prefix_) != 0) return false;
  --remaining_;
  return true;
}

void BareHeaderFront::AcceptLoop() {
  while (!stopping_) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) break;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(client);
      break;
    }
    // Socket and thread are recorded under one lock, so Stop sees both or neither.
    sockets_.push_back(client);
    connections_.emplace_back([this, client] { Serve(client); });
  }
}

void BareHeaderFront::Serve(int client) {
  // The request head: enough to see the path.
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  std::string path;
  // "GET /logout HTTP/1.1" has spaces at 3 and 11, so 7 characters from 4 give "/logout". An
  // incomplete request line leaves the path empty and is relayed as it is.
  if (auto sp = head.find(' '); sp != std::string::npos)
    if (auto sp2 = head.find(' ', sp + 1); sp2 != std::string::npos) path = head.substr(sp + 1, sp2 - sp - 1);
  if (!path.empty() && TakeBare(path)) {
    static const char bare[] = "HTTP/1.1 200 OK\r\n\r\n";
    SendAll(client, bare, sizeof bare - 1);
    ++bareAnswers_;
    ::shutdown(client, SHUT_RDWR);
  } else if (!head.empty()) {
    const int portal = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(portalPort_));
    if (portal >= 0 && ::connect(portal, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        SendAll(portal, head.data(), head.size())) {
      {
        std::lock_guard lock(mutex_);
        sockets_.push_back(portal);
      }
      // Both ways until either side closes.
      pollfd fds[2] = {{client, POLLIN, 0}, {portal, POLLIN, 0}};
      bool open = true;
      while (open && !stopping_) {
        // The 200 ms limit lets an idle relay notice stopping_.
        if (::poll(fds, 2, 200) < 0) break;
        for (int i = 0; i < 2 && open; ++i) {
          if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
          if (n <= 0 || !SendAll(fds[1 - i].fd, buf, static_cast<size_t>(n))) open = false;
        }
      }
    }
    if (portal >= 0) {
      std::lock_guard lock(mutex_);
      // Removed from the list before closing, under one lock: the system may reuse the number, and
      // Stop would then shut down an unrelated socket.
      std::erase(sockets_, portal);
      ::close(portal);
    }
  }
  std::lock_guard lock(mutex_);
  std::erase(sockets_, client);
  ::close(client);
}

}  // namespace tools::portal
