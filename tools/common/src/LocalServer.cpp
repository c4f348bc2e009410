/*
 * Wraps the socket, accept-thread and signal steps that a local tool server goes through. Address
 * reuse is set before binding, binding comes before the accept loop, and stop signals are blocked
 * before other threads start so that sigwait can receive them.
 */
#include "toolserver/LocalServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>

namespace tools {

void AllowAddressReuse(httplib::Server& server) {
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

int BindLoopback(httplib::Server& server, int port) {
  // bind_to_any_port gives a negative number on failure, which becomes 0 here.
  if (port == 0) return std::max(server.bind_to_any_port("127.0.0.1"), 0);
  return server.bind_to_port("127.0.0.1", port) ? port : 0;
}

bool RunAcceptLoop(httplib::Server& server, std::thread& thread) {
  httplib::Server* running = &server;
  thread = std::thread([running] { running->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return server.is_running();
}

bool ParseInt(const char* text, long lo, long hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // With bounds 0 to 9, "12" is out of range and "7x" stops at the x; both leave out untouched.
  if (*text == '\0' || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

void WaitForStopSignal(const sigset_t& signals) {
  int signal = 0;
  sigwait(&signals, &signal);
}

}  // namespace tools
