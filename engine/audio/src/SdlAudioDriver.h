#pragma once
// Before SDL's audio starts: on a machine with no sound output at all, SDL is told to use
// its "dummy" driver at once, so ALSA never gets to print its missing-card errors on the
// console. An SDL_AUDIODRIVER the user set is left alone.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine::audio::detail {

inline bool HasSoundOutput() {
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string dir = runtime;
    if (std::filesystem::exists(dir + "/pulse/native", ec) || std::filesystem::exists(dir + "/pipewire-0", ec))
      return true;
  }
  return false;
}

inline void PrepareSdlAudioDriver() {
  if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) return;
  if (!HasSoundOutput()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

}  // namespace engine::audio::detail
