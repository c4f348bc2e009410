#include "DevMode/RotationInjectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "engine/Log.h"

namespace Varnok {
namespace {
constexpr int kPollMs = 100;

uint32_t LittleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
float LittleEndianFloat(const unsigned char* p) {
  uint32_t bits = LittleEndian32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// Peer closed (0) or failed: the connection ends either way.
struct ConnectionEnded {
  bool error;
};
}  // namespace

RotationInjectionServer::RotationInjectionServer(std::function<long long()> frames) : frames_(std::move(frames)) {}

RotationInjectionServer::~RotationInjectionServer() { Stop(); }

bool RotationInjectionServer::Start(uint16_t port) {
  if (thread_.joinable()) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another host
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    engine::Log::Warning("rotation injection: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                         std::strerror(errno));
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  port_ = ntohs(addr.sin_port);
  stop_ = false;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void RotationInjectionServer::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  port_ = 0;
}

RotationInjectionServer::Rotation RotationInjectionServer::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

void RotationInjectionServer::Serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    try {
      ServeClient(client);
    } catch (const ConnectionEnded& ended) {
      if (ended.error) engine::Log::Warning(std::string("rotation injection: ") + std::strerror(errno));
    }
    ::close(client);
  }
}

bool RotationInjectionServer::ReadExactly(int fd, void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t got = 0;
  while (got < size) {
    if (stop_) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, kPollMs);
    if (ready < 0 && errno != EINTR) throw ConnectionEnded{true};
    if (ready <= 0) continue;
    ssize_t n = ::recv(fd, out + got, size - got, 0);
    if (n == 0) throw ConnectionEnded{false};
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw ConnectionEnded{true};
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

bool RotationInjectionServer::WaitForFrame(long long frame) {
  while (!stop_) {
    if (frames_() >= frame) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return false;
}

void RotationInjectionServer::ServeClient(int fd) {
  long long referenceFrame = 0;
  unsigned char payload[kMaxPayload];
  while (!stop_) {
    unsigned char header[8];
    if (!ReadExactly(fd, header, sizeof header)) return;
    const auto type = static_cast<int32_t>(LittleEndian32(header));
    const auto length = static_cast<int32_t>(LittleEndian32(header + 4));
    if (length < 0 || length > kMaxPayload) return;  // not this protocol: close
    if (!ReadExactly(fd, payload, static_cast<size_t>(length))) return;
    if (type == 1 && length >= 12) {
      std::lock_guard lock(mutex_);
      latest_.x = LittleEndianFloat(payload);
      latest_.z = LittleEndianFloat(payload + 4);
      latest_.y = LittleEndianFloat(payload + 8);
      ++latest_.sequence;
      referenceFrame = frames_();
    }
    if (!WaitForFrame(referenceFrame + 2)) return;
    const unsigned char ack = 0x01;
    if (::send(fd, &ack, 1, MSG_NOSIGNAL) != 1) throw ConnectionEnded{true};
  }
}

}  // namespace Varnok
