// The room keeper as a service: roomkeeper --config FILE (see LoadConfig). It runs until
// SIGTERM or SIGINT (then marks itself down): a lost or unreachable broker is waited for,
// and the rooms are taken back from the broker's retained state.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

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
  while (!g_stop) {
    try {
      roomkeeper::RoomKeeper keeper(cfg);
      if (keeper.Start()) {
        while (!g_stop && keeper.RunOnce(std::chrono::milliseconds(50))) {
        }
        if (g_stop) {
          keeper.Stop();
          return 0;
        }
      }
    } catch (const std::exception& e) {
      std::printf("roomkeeper: restarting after an error: %s\n", e.what());
      std::fflush(stdout);
    }
    for (int i = 0; i < 10 && !g_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}
