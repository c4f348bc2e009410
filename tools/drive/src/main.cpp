// drive --folder DIR [--port N] [--refresh-token T] [--access-token T] [--lifetime S]
//       [--email ADDRESS] [--page-size N]
// Serves the drive API and token service stand-in on 127.0.0.1 over the files of DIR until
// SIGINT or SIGTERM; prints "listening on PORT" once it accepts connections.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drive/DriveServer.h"
#include "toolserver/LocalServer.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: drive --folder DIR [--port N] [--refresh-token T] [--access-token T] [--lifetime S] "
               "[--email ADDRESS] [--page-size N]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string folder, refresh, access, email;
  int port = 0, lifetime = 3600, pageSize = 100;
  for (int i = 1; i + 1 < argc + 1; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--folder") folder = value;
    else if (arg == "--port") { if (!tools::ParseInt(value, 0, 65535, port)) return Usage(); }
    else if (arg == "--refresh-token") refresh = value;
    else if (arg == "--access-token") access = value;
    else if (arg == "--email") email = value;
    else if (arg == "--lifetime") { if (!tools::ParseInt(value, 0, 1 << 30, lifetime)) return Usage(); }
    else if (arg == "--page-size") { if (!tools::ParseInt(value, 1, 1000, pageSize)) return Usage(); }
    else return Usage();
  }
  if (folder.empty()) return Usage();
  const sigset_t set = tools::BlockStopSignals();
  tools::drive::DriveServer server(folder);
  if (!refresh.empty()) server.SetRefreshToken(refresh);
  if (!access.empty()) server.SetAccessToken(access);
  if (!email.empty()) server.SetEmail(email);
  server.SetTokenLifetime(lifetime);
  server.SetPageSize(pageSize);
  return tools::Serve(server, port, set, "drive");
}
