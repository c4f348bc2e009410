#pragma once
// A private temporary folder for the targets that read or write files: made once per
// process (in memory when /dev/shm is there, since a target writes on every run), set as
// the persistent data folder and the shared-storage root, and removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzCheck.h"
#include "engine/Platform.h"

namespace fuzz {

inline const std::string& DataFolder(const char* name) {
  // Never destroyed: the exit handler that removes the folder runs after static destructors.
  static const std::string* const folder = [name] {
    std::string shm = std::string("/dev/shm/viewer-fuzz-") + name + "-XXXXXX";
    std::string tmp = std::string("/tmp/viewer-fuzz-") + name + "-XXXXXX";
    const char* made = mkdtemp(shm.data());
    if (!made) made = mkdtemp(tmp.data());
    if (!made) Fail("no temporary folder");
    const std::string path(made);
    std::filesystem::create_directories(path + "/data");
    std::filesystem::create_directories(path + "/storage");
    engine::platform::SetPersistentDataPath(path + "/data");
    engine::platform::SetSharedStorageRoot(path + "/storage");
    auto* kept = new std::string(path);
    std::atexit([] { std::filesystem::remove_all(DataFolder("")); });
    return kept;
  }();
  return *folder;
}

}  // namespace fuzz
