/*
 * Keeps the data, storage and assets folders, reading all three from the environment on the first
 * getter or setter call, so later environment changes have no effect.
 */
#include "engine/Platform.h"

#include <cstdlib>
#include <mutex>

namespace engine::platform {
namespace {

// A lone "/" survives, while "/data//" becomes "/data".
std::string Trim(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string FromEnv(const char* var, const std::string& fallback) {
  const char* v = std::getenv(var);
  // A variable set to empty text counts as unset.
  return Trim(v && *v ? std::string(v) : fallback);
}

std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}

struct Paths {
  std::string data = FromEnv("VIEWER_DATA_DIR", Home() + "/.local/share/pano-viewer");
  std::string storage = FromEnv("VIEWER_STORAGE_DIR", Home() + "/.local/share/pano-viewer-sdcard");
#ifdef VIEWER_DEFAULT_ASSETS
  std::string assets = FromEnv("VIEWER_ASSETS_DIR", VIEWER_DEFAULT_ASSETS);
#else
  std::string assets = FromEnv("VIEWER_ASSETS_DIR", "assets");
#endif
};

Paths& P() {
  static Paths p;
  return p;
}

}  // namespace

// The getters return references into the shared object, so a later setter changes the text behind
// them.
const std::string& PersistentDataPath() { return P().data; }
void SetPersistentDataPath(const std::string& p) { P().data = Trim(p); }
const std::string& SharedStorageRoot() { return P().storage; }
void SetSharedStorageRoot(const std::string& p) { P().storage = Trim(p); }
const std::string& AssetsPath() { return P().assets; }
void SetAssetsPath(const std::string& p) { P().assets = Trim(p); }

}  // namespace engine::platform
