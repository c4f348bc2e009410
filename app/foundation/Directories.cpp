/*
 * Builds the cache folder paths once, on the first access, and serves them by index from one
 * static Layout. Reinitialize only clears the ready flag, so the next accessor call rebuilds the
 * paths and creates the folders. The user's gallery folder is worked out on each call instead.
 */
#include "foundation/Directories.h"

#include <array>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Platform.h"

namespace Varnok {
namespace {

struct Layout {
  // Accessors return references into this array, so a reference kept across a rebuild shows the
  // new path.
  std::array<std::string, 8> paths;
  bool ready = false;
};

Layout& Stored() {
  static Layout l;
  return l;
}

Directories::UserNameSource& UserSource() {
  static Directories::UserNameSource source;
  return source;
}

Layout& L() {
  auto& l = Stored();
  if (!l.ready) {
    // The order must match the indices used by the accessors below. Each name brings both slashes:
    // a root of "/data" gives "/data/Panos/".
    static const char* names[8] = {"/Thumbnails/", "/Panos/",     "/Remote/",   "/Packages/",
                                   "/GDrive/",     "/UserProfile/", "/Heatmaps/", "/Temp/Cache/"};
    const auto& root = engine::platform::PersistentDataPath();
    for (int i = 0; i < 8; ++i) l.paths[i] = root + names[i];
    // A folder that cannot be made is reported and skipped; the others are still made.
    for (auto& p : l.paths)
      if (!engine::files::CreateDirectories(p)) engine::Log::Warning("could not create cache folder " + p);
    // Set even when a folder could not be made, so creation is not tried again until Reinitialize.
    l.ready = true;
  }
  return l;
}

}  // namespace

const std::string& Directories::THUMBNAILS() { return L().paths[0]; }
const std::string& Directories::PANOS() { return L().paths[1]; }
const std::string& Directories::REMOTE_GALLERIES_BASE() { return L().paths[2]; }
const std::string& Directories::PACKAGES() { return L().paths[3]; }
const std::string& Directories::GDRIVE_PANOS() { return L().paths[4]; }
const std::string& Directories::USER_PROFILES() { return L().paths[5]; }
const std::string& Directories::HEATMAPS() { return L().paths[6]; }
const std::string& Directories::KAFKA_CACHE_DIR() { return L().paths[7]; }

std::string Directories::USER_GALLERIES() {
  // The source is asked on every call, so a change of user shows at once. A missing source and a
  // source without a name both lead to the base folder.
  auto name = UserSource() ? UserSource()() : std::nullopt;
  if (!name) return REMOTE_GALLERIES_BASE();
  return REMOTE_GALLERIES_BASE() + engine::paths::SafeFolderName(*name) + "/";
}

std::string Directories::PUBLIC_SPACE() { return engine::platform::SharedStorageRoot() + "/"; }

// Touches no folder: the next use fixes the paths and creates them.
void Directories::Reinitialize() { Stored().ready = false; }

void Directories::SetCurrentUserSource(UserNameSource source) { UserSource() = std::move(source); }

void Directories::Reset() {
  Reinitialize();
  UserSource() = nullptr;
}

}  // namespace Varnok
