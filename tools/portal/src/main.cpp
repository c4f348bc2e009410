// portal --port N --root DIR --log FILE [--pairing-lifetime S]
// Serves the local portal on 127.0.0.1 until SIGINT or SIGTERM; prints "listening on PORT"
// once it accepts connections (port 0 or no --port: a free port).
// portal --port N --approve CODE|waiting
// Approves a waiting pairing code (or "waiting": the newest one) on the portal running at
// that port, as a person confirming it in the portal would; exit status 0 when approved.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "portal/PortalServer.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: portal [--port N] [--root DIR] [--log FILE] [--pairing-lifetime S]\n"
               "       portal --port N --approve CODE|waiting\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string root;
  std::string log;
  std::string approve;
  int lifetime = 0;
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
    } else if (arg == "--approve") {
      approve = argv[++i];
    } else if (arg == "--pairing-lifetime") {
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 1 || v > 86400) return Usage();
      lifetime = static_cast<int>(v);
    } else {
      return Usage();
    }
  }

  if (!approve.empty()) {
    if (port == 0) return Usage();
    httplib::Client client("127.0.0.1", port);
    if (approve == "waiting") {
      auto list = client.Get("/admin/pairingCodes");
      auto codes = list && list->status == 200 ? nlohmann::json::parse(list->body, nullptr, false) : nlohmann::json();
      if (!codes.is_array() || codes.empty() || !codes.back().is_string()) {
        std::fprintf(stderr, "portal: no pairing code is waiting\n");
        return 1;
      }
      approve = codes.back().get<std::string>();
    }
    auto res = client.Post("/admin/approvePairing", httplib::Params{{"code", approve}});
    if (!res) {
      std::fprintf(stderr, "portal: no portal answers on 127.0.0.1:%d\n", port);
      return 1;
    }
    if (res->status != 200) {
      std::fprintf(stderr, "portal: code %s not approved (%d)\n", approve.c_str(), res->status);
      return 1;
    }
    std::printf("approved %s\n", approve.c_str());
    return 0;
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
  if (lifetime > 0) server.SetPairingCodeLifetime(lifetime);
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
