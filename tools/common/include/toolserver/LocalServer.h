#pragma once
// What the local HTTP peers share: listening on the loopback address on a port of their own,
// and the command line's numbers and stop signals.
#include <signal.h>

#include <cstdio>
#include <thread>

namespace httplib {
class Server;
}

namespace tools {

// Plain SO_REUSEADDR: cpp-httplib's default adds SO_REUSEPORT, which would let a second
// server bind a port that is still in use.
void AllowAddressReuse(httplib::Server& server);
// Binds 127.0.0.1:port (0: any free port); the bound port, or 0 when it could not.
int BindLoopback(httplib::Server& server, int port);
// Runs the accept loop of a bound server on `thread` and waits up to 10 s for it to run
// (stop() is ignored until then); true once it runs.
bool RunAcceptLoop(httplib::Server& server, std::thread& thread);

// A whole decimal number within [lo, hi].
bool ParseInt(const char* text, long lo, long hi, int& out);
// Blocks SIGINT and SIGTERM in this thread (and the threads it starts), so that
// WaitForStopSignal can take them.
sigset_t BlockStopSignals();
void WaitForStopSignal(const sigset_t& signals);

// A tool's life after its set-up: starts `server` on the port, prints "listening on PORT"
// for whoever started it, serves until a stop signal and stops; the exit status.
template <class Server>
int Serve(Server& server, int port, const sigset_t& stopSignals, const char* name) {
  if (!server.Start(port)) {
    std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d\n", name, port);
    return 1;
  }
  std::printf("listening on %d\n", server.Port());
  std::fflush(stdout);
  WaitForStopSignal(stopSignals);
  server.Stop();
  return 0;
}

}  // namespace tools
