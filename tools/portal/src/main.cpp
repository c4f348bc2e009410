// portal --port N --root DIR --log FILE
// Serves the local portal on 127.0.0.1 until SIGINT or SIGTERM; prints "listening on PORT"
// once it accepts connections (port 0 or no --port: a free port).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "portal/PortalServer.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: portal [--port N] [--root DIR] [--log FILE]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string root;
  std::string log;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--port") {
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 0 || v > 65535) return Usage();
      port = static_cast<int>(v);
    } else if (arg == "--root") {
      root = argv[++i];
    } else if (arg == "--log") {
      log = argv[++i];
    } else {
      return Usage();
    }
  }

  // Block the stop signals before the server starts its threads, then wait for them here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  tools::portal::PortalServer server(root);
  if (!log.empty() && !server.SetLogFile(log)) {
    std::fprintf(stderr, "portal: cannot open log file %s\n", log.c_str());
    return 1;
  }
  if (!server.Start(port)) {
    std::fprintf(stderr, "portal: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening on %d\n", server.Port());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  return 0;
}
