// portal --port N --root DIR --log FILE [--pairing-lifetime S] [--branding-profile ID]
// Serves the local portal on 127.0.0.1 until SIGINT or SIGTERM; prints "listening on PORT"
// once it accepts connections (port 0 or no --port: a free port). --branding-profile gives
// the demo account the branding profile of root + "/branding/ID/" (the sample tour has
// "demo-profile"): a device paired with it shows that logo, splash and watermark.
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
#include "toolserver/LocalServer.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: portal [--port N] [--root DIR] [--log FILE] [--pairing-lifetime S] [--branding-profile ID]\n"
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
  std::string brandingProfile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--port") {
      if (!tools::ParseInt(argv[++i], 0, 65535, port)) return Usage();
    } else if (arg == "--root") {
      root = argv[++i];
    } else if (arg == "--log") {
      log = argv[++i];
    } else if (arg == "--approve") {
      approve = argv[++i];
    } else if (arg == "--branding-profile") {
      brandingProfile = argv[++i];
    } else if (arg == "--pairing-lifetime") {
      if (!tools::ParseInt(argv[++i], 1, 86400, lifetime)) return Usage();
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
  const sigset_t stopSignals = tools::BlockStopSignals();

  tools::portal::PortalServer server(root);
  if (!log.empty() && !server.SetLogFile(log)) {
    std::fprintf(stderr, "portal: cannot open log file %s\n", log.c_str());
    return 1;
  }
  if (lifetime > 0) server.SetPairingCodeLifetime(lifetime);
  if (!brandingProfile.empty() && !server.SetBrandingProfile(brandingProfile)) {
    std::fprintf(stderr, "portal: no branding profile %s under %s/branding\n", brandingProfile.c_str(), root.c_str());
    return 1;
  }
  return tools::Serve(server, port, stopSignals, "portal");
}
