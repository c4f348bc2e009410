// The room keeper as a service: roomkeeper --config FILE (see LoadConfig). Stops on
// SIGTERM or SIGINT, marking itself down.
#include <csignal>
#include <cstdio>
#include <string>

#include "roomkeeper/RoomKeeper.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string config;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--config" && i + 1 < argc) config = argv[++i];
    else {
      std::fprintf(stderr, "usage: roomkeeper --config FILE\n");
      return 2;
    }
  }
  roomkeeper::KeeperConfig cfg;
  if (!config.empty())
    if (auto err = roomkeeper::LoadConfig(config, cfg); !err.empty()) {
      std::fprintf(stderr, "roomkeeper: %s\n", err.c_str());
      return 2;
    }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  roomkeeper::RoomKeeper keeper(cfg);
  if (!keeper.Start()) return 1;
  while (!g_stop)
    if (!keeper.RunOnce(std::chrono::milliseconds(50))) return 1;
  keeper.Stop();
  return 0;
}
