#pragma once
// The socket side of the rotation-injection listener: TCP on 127.0.0.1, one client at a
// time, served on its own thread. Requests are int32 type, int32 length and `length`
// payload bytes (at most 512), little-endian; type 1 carries three float32 in the order
// x, z, y. Every request is answered with the byte 0x01, a type-1 request only once the
// frame clock has moved two frames past the frame it was applied in. A length outside
// 0..512 closes the connection.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace Varnok {

class RotationInjectionServer {
 public:
  static constexpr int32_t kMaxPayload = 512;
  struct Rotation {
    float x = 0, y = 0, z = 0;
    uint64_t sequence = 0;  // messages applied so far; 0 before the first
  };
  // `frames` is read on the listener thread: the engine's frames drawn so far.
  explicit RotationInjectionServer(std::function<long long()> frames);
  ~RotationInjectionServer();
  RotationInjectionServer(const RotationInjectionServer&) = delete;
  RotationInjectionServer& operator=(const RotationInjectionServer&) = delete;

  // port 0: a free port. False when the socket cannot be bound or it already runs.
  bool Start(uint16_t port);
  void Stop();
  uint16_t Port() const { return port_; }
  // The last rotation, its three values from one message.
  Rotation Latest() const;

 private:
  void Serve();
  void ServeClient(int fd);
  bool ReadExactly(int fd, void* buffer, size_t size);
  bool WaitForFrame(long long frame);

  std::function<long long()> frames_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  Rotation latest_;
};

}  // namespace Varnok
